/*
 * Shows in a small window which company and activity are being timed and for how long. SetarInfos
 * fills the three labels and asks DescricaoAtividade for the activity text, which comes from a
 * data module created at the first need and kept until the destructor. A failure there sets
 * FNaoTemDCAtividade, after which only the code is shown. The window position is read from the
 * base ini in the constructor and written back in the destructor.
 */
#include "users/nFrmTempo_U.h"

#include "core/nUtil/Tempo.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nDM_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/StdCtrls.h"

TARNEX_IMPLEMENT_CLASS(TnFrmTempo) {}

namespace {
const QString Secao = QStringLiteral("TnFrmTempo");
}  // namespace

TnFrmTempo::TnFrmTempo(TComponent* AOwner) : TForm(AOwner) {
    SetName(QStringLiteral("nFrmTempo"));
    SetCaption(QStringLiteral("Tempo de uso atual"));
    SetBorderStyle(bsToolWindow);
    SetClientWidth(172);
    SetClientHeight(41);
    SetColor(clWhite);
    auto Rotulo = [this](const QString& Nome, Integer Topo, const QString& Dica) {
        auto* L = new TLabel(this);
        L->SetName(Nome);
        L->SetParent(this);
        L->SetBounds(40, Topo, 130, 13);
        L->SetHint(Dica);
        L->SetShowHint(true);
        return L;
    };
    nLabel1 = Rotulo(QStringLiteral("nLabel1"), 1, QStringLiteral("Demostra para qual empresa está sendo contado o tempo"));
    nLabel1->Font()->SetStyle(TFontStyles{fsBold});
    nLabel2 = Rotulo(QStringLiteral("nLabel2"), 14, QStringLiteral("Demonstra qual atividade está sendo utilizada"));
    nLabel3 = Rotulo(QStringLiteral("nLabel3"), 27, QStringLiteral("Demonstra o tempo decorrido"));
    nImgTempo = new TImage(this);
    nImgTempo->SetName(QStringLiteral("nImgTempo"));
    nImgTempo->SetParent(this);
    nImgTempo->SetBounds(4, 4, 32, 32);

    // Position: the base ini, else twice the window's size from the main form's far corner.
    Integer X = Left();
    Integer Y = Top();
    if (TCustomForm* Principal = rtl::Application().MainForm()) {
        // With a main form 1000 wide inside and this window 180 wide, X is 1000 - 360 = 640.
        // Without a main form the current position remains the default.
        X = Principal->ClientWidth() - 2 * Width();
        Y = Principal->ClientHeight() - 2 * Height();
    }
    const auto Ini = nUtilArquivo::AbrirIniBase();
    SetBounds(Ini->ReadInteger(Secao, QStringLiteral("Left"), X), Ini->ReadInteger(Secao, QStringLiteral("Top"), Y),
              Width(), Height());
}

TnFrmTempo::~TnFrmTempo() {
    try {
        const auto Ini = nUtilArquivo::AbrirIniBase();
        Ini->WriteInteger(Secao, QStringLiteral("Left"), Left());
        Ini->WriteInteger(Secao, QStringLiteral("Top"), Top());
        nUtilArquivo::GravarIni(*Ini);
    } catch (...) {
        // A destructor raises nothing: the position is lost.
    }
    // Outside the try, so the module is freed even when the ini cannot be written. It is null if
    // no description was looked up.
    delete FDCAtividade;
}

void TnFrmTempo::SetarInfos(SmallInt AEmpresa, SmallInt AAtividade, Int64 ATempo) {
    // Zero means global for both codes, and for activity 0 no description is looked up.
    nLabel1->SetCaption(AEmpresa != 0 ? QStringLiteral("Empresa selecionada") : QStringLiteral("Global"));
    nLabel2->SetCaption(AAtividade != 0 ? DescricaoAtividade(AAtividade) : QStringLiteral("Atividade: Global"));
    nLabel3->SetCaption(QStringLiteral("Tempo: ") + nUtil::FormatarMilissegundos(ATempo));
}

QString TnFrmTempo::DescricaoAtividade(SmallInt AAtividade) {
    QString Texto = QStringLiteral("Atividade: ") + QString::number(AAtividade);
    if (FNaoTemDCAtividade) {
        return Texto;
    }
    try {
        if (FDCAtividade == nullptr) {
            FDCAtividade = nDM_U::CriarDMSufixo(QStringLiteral("TnOrgDCAtividade"));
        }
        TDataSet* Dados = nullptr;
        // The module is known only by name, so its dataset is found by type: the first TDataSet
        // among its components.
        for (int I = 0; I < FDCAtividade->ComponentCount() && Dados == nullptr; ++I) {
            Dados = dynamic_cast<TDataSet*>(FDCAtividade->Components(I));
        }
        if (Dados == nullptr) {
            FNaoTemDCAtividade = true;
            return Texto;
        }
        Dados->Open();
        if (Dados->Locate(QStringLiteral("CODIGOATIVIDADE"), int(AAtividade))) {
            // Code 7 becomes "007 " followed by the description. When Locate finds nothing, the
            // text stays "Atividade: 7".
            Texto = QStringLiteral("%1 ").arg(int(AAtividade), 3, 10, QLatin1Char('0')) +
                    Dados->FieldByName(QStringLiteral("DESCRATIVIDADE"))->AsString();
        }
    } catch (...) {
        // A failure in creating, opening or reading ends the lookups for the life of this window,
        // so later calls do not repeat it.
        FNaoTemDCAtividade = true;
    }
    return Texto;
}
