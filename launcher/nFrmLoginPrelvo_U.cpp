#include "launcher/nFrmLoginPrelvo_U.h"

#include <QFileInfo>
#include <memory>

#include "core/U_Funcoes.h"
#include "core/nUtil/Produto.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "launcher/nFrmConfigConexaoPrelvo_U.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/os/Process.h"
#include "platform/widgets/Fonts.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TnFrmLoginPrelvo) {}

namespace {

const QString CaracteresSwitch = QStringLiteral("-/\\");
const QString SecaoPacotes = QStringLiteral("Pacotes");
const QString SecaoPemtor = QStringLiteral("Pemtor");

QString PastaPrograma() {
    return rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
}

QString ModuloDoSwitch() {
    return nUtilArquivo::GetCmdLineArg(QStringLiteral("Mod"), CaracteresSwitch, u':');
}

void SelecionarModulo(TComboBox* Caixa, const QString& Nome) {
    Caixa->SetItemIndex(nFrmLoginTarnex_U::IndiceSemCaixa(*Caixa->Items(), Nome));
}

// The package names of one module's value, in order.
void AdicionarPacotes(TStringList& Lista, const QString& Valor) {
    // Doubled or trailing ";" give empty parts, and so does a module without a key, whose value is
    // read as empty; such parts add nothing.
    for (const QString& Parte : Valor.split(u';')) {
        if (Parte.isEmpty()) {
            continue;
        }
        // The extension is what follows the last "." of the file name (not of a folder).
        const qsizetype Barra = std::max(Parte.lastIndexOf(u'/'), Parte.lastIndexOf(u'\\'));
        const qsizetype Ponto = Parte.lastIndexOf(u'.');
        // With "C:\app.v1\Relat.bpl" the last "." (15) lies after the last separator (9), giving
        // "C:\app.v1\Relat.dll". With "C:\app.v1\Relat" the "." (6) belongs to the folder, so
        // ".dll" is appended to the whole part. A bare "Relat" has -1 for both and is also just
        // extended.
        const QString Nome = (Ponto > Barra ? Parte.left(Ponto) : Parte) + QStringLiteral(".dll");
        if (Nome.contains(QStringLiteral("DevExpress"))) {
            continue;
        }
        nUtil::AddUnico(&Lista, Nome);
    }
}

}  // namespace

TnFrmLoginPrelvo::TnFrmLoginPrelvo(TComponent* AOwner) : TnFrmLoginTarnex(AOwner) {
    SetClientHeight(505);
    Panel1->SetHeight(503);
    Panel2->SetHeight(503);

    nLbSelecModulo = new TLabel(this);
    nLbSelecModulo->SetName(QStringLiteral("nLbSelecModulo"));
    nLbSelecModulo->SetParent(Panel2);
    nLbSelecModulo->SetCaption(QStringLiteral("&Módulo"));
    nLbSelecModulo->SetAlignment(taRightJustify);
    nLbSelecModulo->SetBounds(39, 119, 41, 14);
    nLbSelecModulo->Font()->SetName(QStringLiteral("Arial"));
    nLbSelecModulo->Font()->SetHeight(-11);
    nLbSelecModulo->Font()->SetStyle(TFontStyles{fsBold});
    nLbSelecModulo->Font()->SetColor(clBlack);

    // On the form itself, over Panel2's area (Panel2 starts at 300).
    nCBoxSelecModulo = new TComboBox(this);
    nCBoxSelecModulo->SetName(QStringLiteral("nCBoxSelecModulo"));
    nCBoxSelecModulo->SetParent(Panel2);
    nCBoxSelecModulo->SetStyle(csDropDownList);
    nCBoxSelecModulo->SetBounds(41, 140, 248, 21);
    nCBoxSelecModulo->Font()->SetHeight(-11);
    nCBoxSelecModulo->Font()->SetStyle(TFontStyles{fsBold});
    nCBoxSelecModulo->SetTabOrder(2);
    // The cast gives MakeEvent an object pointer of the same class as the method pointer.
    nCBoxSelecModulo->OnKeyPress = MakeEvent(static_cast<TnFrmLogin*>(this), &TnFrmLogin::FormKeyPress);
    nLbSelecModulo->SetFocusControl(nCBoxSelecModulo);

    // The base constructor has already placed these controls. From nLbConexao down each one drops
    // by 40 (nLbConexao 141 to 181, nEdSenha 282 to 322), the same 40 by which the form and panels
    // grow, which frees the band from 119 to 161 for the module label and box.
    nLbConexao->SetTop(181);
    nCBoxConexao->SetBounds(40, 200, 247, nCBoxConexao->Height());
    nLbUsuario->SetBounds(39, 242, nLbUsuario->Width(), nLbUsuario->Height());
    nEdUsuario->SetBounds(40, 261, nEdUsuario->Width(), nEdUsuario->Height());
    nLbMensagem->SetBounds(40, 286, nLbMensagem->Width(), nLbMensagem->Height());
    nLbSenha->SetTop(303);
    nEdSenha->SetTop(322);
    nBtnConectar->SetBounds(38, 364, 249, 30);
    nBtnSair->SetBounds(38, 400, 249, 30);
}

// BeforeDestruction is called here because virtual calls made from a destructor still reach this
// class's overrides; once the base destructor runs, they no longer do.
TnFrmLoginPrelvo::~TnFrmLoginPrelvo() {
    BeforeDestruction();
}

void TnFrmLoginPrelvo::setSomenteLogin(bool Value) {
    TnFrmLoginTarnex::setSomenteLogin(Value);
    nCBoxSelecModulo->SetEnabled(!SomenteLogin());
}

bool TnFrmLoginPrelvo::ChecarAutoConectar() {
    if (!nUtilArquivo::FindCmdLineSwitch(QStringLiteral("Aut"), CaracteresSwitch, true)) {
        return false;
    }
    LerListaConfiguracao();
    SelecionarModulo(nCBoxSelecModulo, ModuloDoSwitch());
    if (nCBoxSelecModulo->ItemIndex() < 0) {
        nCBoxSelecModulo->SetItemIndex(0);
    }
    return TnFrmLoginTarnex::ChecarAutoConectar();
}

TClass TnFrmLoginPrelvo::GetFrmConfigConexao() {
    return TnFrmConfigConexaoPrelvo::StaticClass();
}

void TnFrmLoginPrelvo::LerListaConfiguracao() {
    TnFrmLoginTarnex::LerListaConfiguracao();
    TMemIniFile Ini(nFrmLoginPrelvo_U::ArquivoPacotes());
    TStringList Modulos;
    Ini.ReadSection(SecaoPacotes, Modulos);
    TStrings* Itens = nCBoxSelecModulo->Items();
    Itens->Clear();
    if (Modulos.Count() > 0) {
        Itens->SetText(OrdenarLista(Modulos.Text()));
    }
    Itens->Insert(0, QStringLiteral("Todos"));
}

void TnFrmLoginPrelvo::GravarIniItems(TCustomIniFile& Ini) {
    TnFrmLoginTarnex::GravarIniItems(Ini);
    Ini.WriteString(QStringLiteral("Login"), QStringLiteral("Modulo"), nCBoxSelecModulo->Text());
}

void TnFrmLoginPrelvo::LerIniItems(TCustomIniFile& Ini) {
    TnFrmLoginTarnex::LerIniItems(Ini);
    QString Modulo = ModuloDoSwitch();
    // Only an absent or empty switch falls back to the saved module; a switch naming an unknown
    // module leaves the box at -1.
    if (Modulo.isEmpty()) {
        Modulo = Ini.ReadString(QStringLiteral("Login"), QStringLiteral("Modulo"), QString());
    }
    SelecionarModulo(nCBoxSelecModulo, Modulo);
}

TStringList* TnFrmLoginPrelvo::CarregarListaPacotes() {
    TMemIniFile Ini(nFrmLoginPrelvo_U::ArquivoPacotes());
    auto Lista = std::make_unique<TStringList>();
    const Integer Indice = nCBoxSelecModulo->ItemIndex();
    const auto DoModulo = [&](const QString& Modulo) {
        AdicionarPacotes(*Lista, Ini.ReadString(SecaoPacotes, Modulo, QString()));
    };
    if (Indice == 0) {
        for (Integer I = 1; I < nCBoxSelecModulo->Items()->Count(); ++I) {
            DoModulo(nCBoxSelecModulo->Items()->Strings(I));
        }
    } else if (Indice > 0) {
        DoModulo(nCBoxSelecModulo->Text());
    }
    return Lista.release();
}

void TnFrmLoginPrelvo::FormDestroy(TObject* Sender) {
    TnFrmLoginTarnex::FormDestroy(Sender);
    auto* DM = dynamic_cast<TnDMConexao*>(Owner());
    if (DM == nullptr) {
        return;
    }
    const std::unique_ptr<TMemIniFile> Ini = nFrmLoginTarnex_U::AbrirConfiguracao();
    DM->DataModel =
        Ini->ReadString(SecaoPemtor, QStringLiteral("DataModel"), nFrmLoginPrelvo_U::DataModelPadrao());
    DM->DirBaseDll =
        Ini->ReadString(SecaoPemtor, QStringLiteral("DirBaseDll"), nFrmLoginPrelvo_U::DirBaseDllPadrao());
    // The font folder defaults to the DirBaseDll just assigned, so that assignment has to come
    // first.
    DM->SetDirBaseFontes(Ini->ReadString(SecaoPemtor, QStringLiteral("DirBaseFontes"), DM->DirBaseDll));
    DM->SetDllRepVar(
        Ini->ReadString(SecaoPemtor, QStringLiteral("DllRepVar"), nFrmLoginPrelvo_U::DllRepVarPadrao()));
    // Reads the module box, so this must run while the form's controls still exist.
    const std::unique_ptr<TStringList> Pacotes(CarregarListaPacotes());
    DM->RegistarPacote(*Pacotes);
}

void TnFrmLoginPrelvo::FormActivate(TObject* Sender) {
    TnFrmLoginTarnex::FormActivate(Sender);
    if (nCBoxSelecModulo->ItemIndex() < 0 && nCBoxSelecModulo->CanFocus()) {
        nCBoxSelecModulo->SetFocus();
    }
}

namespace nFrmLoginPrelvo_U {

QString ArquivoPacotes() {
    return PastaPrograma() + nUtil::PegarVersionInfo(QStringLiteral("ProductName")) +
           QStringLiteral(".Pacotes.ini");
}

QString DataModelPadrao() {
    return U_Funcoes::FindFileInDirPrimeiro(PastaPrograma(), QStringLiteral("DataModel*.ndm"), QString());
}

QString DirBaseDllPadrao() {
    return PastaPrograma() + QStringLiteral("Relatorio/DLL");
}

QString DllRepVarPadrao() {
    return U_Funcoes::FindFileInDirPrimeiro(
        PastaPrograma(), QStringLiteral("Quellvar.dll;libQuellvar.so;Quellvar.so"), QString());
}

}  // namespace nFrmLoginPrelvo_U
