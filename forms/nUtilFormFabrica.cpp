// The form and data-module factory of nUtilForm: the class registry, creation by class name with
// its checks, the kinds of routine actions, the main action list and the data-module services.
#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <memory>
#include <unordered_map>
#include <utility>

#include "core/nFieldExpressions_U.h"
#include "core/nOperacoesClasse.h"
#include "core/nUtil/Modos.h"
#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Arquivos.h"
#include "core/nUtilLogar.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDMDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "datamodules/nDMSelecao_U.h"
#include "forms/nUtilForm.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Forms.h"
#include "platform/widgets/Mdi.h"
#include "ui/nActionList_U.h"
#include "ui/nFrm_U.h"
#include "ui/nMessageDlg_U.h"

namespace {

using TIndice = std::unordered_map<QString, TClass, rtl::detail::TAsciiCaseHash, rtl::detail::TAsciiCaseEqual>;

// Lista is the source of truth: it keeps registration order and may hold the same class twice.
// Indice is derived from it and may be read only while Sujo is false.
struct TRegistro {
    std::vector<TClass> Lista;
    // Folded names to the first class of each name; rebuilt after a change.
    TIndice Indice;
    bool Sujo = true;
};

// Hands out the pointer itself, which stays null until the first registration, so lookups and
// removals can test for an empty registry without creating one. The function-local static is built
// on first use, so registrations made by static initialisers of other units work in whatever order
// those run.
std::unique_ptr<TRegistro>& Registro() {
    static std::unique_ptr<TRegistro> R;
    return R;
}

TRegistro& PegarRegistro() {
    auto& R = Registro();
    if (!R) {
        R = std::make_unique<TRegistro>();
    }
    return *R;
}

// Indexed directly by an action's Tipo. InfoDoTipo grows it on demand, so each reader compares its
// index with size() first, and a reference to an element does not survive a later growth.
std::vector<TnActionPowerInfo>& Infos() {
    static std::vector<TnActionPowerInfo> V;
    return V;
}

// Borrowed, and never deleted here. While it is null, ChecarDireitoDaAcao stops after the plain
// right test and ChecarBloqueioModulo treats the user as an ordinary one.
InDMDireitoUsuario* DireitoUsuario = nullptr;

// Only A to Z change: 'A' (65) becomes 'a' (97), while an accented capital such as 'Ç' stays as it
// is and so differs from its small form.
char16_t FoldAscii(char16_t C) {
    return C >= u'A' && C <= u'Z' ? char16_t(C + 32) : C;
}

// Names ignoring ASCII case, compared from the end: window names share their prefixes.
bool MesmoNome(const QString& A, const QString& B) {
    // Unequal lengths settle most mismatches before a character is read. The loop then visits
    // size-1 down to 0; two empty names skip it and count as equal, so callers that must not match
    // unnamed components have to reject an empty name themselves.
    qsizetype I = A.size();
    if (I != B.size()) {
        return false;
    }
    const QChar* PA = A.constData();
    const QChar* PB = B.constData();
    while (I-- > 0) {
        if (PA[I] != PB[I] && FoldAscii(PA[I].unicode()) != FoldAscii(PB[I].unicode())) {
            return false;
        }
    }
    return true;
}

// Forgets the main action list when it is freed.
class TObservadorLista : public TComponent {
public:
    TnActionList* Lista = nullptr;
    bool Carregada = false;
    // Sets both fields together. Passing null leaves Carregada false, so a search that found no
    // list is repeated on the next request instead of being remembered as done. The old list is
    // unsubscribed first, so its later destruction no longer reaches this observer.
    void Definir(TnActionList* L) {
        if (Lista != nullptr) {
            Lista->RemoveFreeNotification(this);
        }
        Lista = L;
        Carregada = L != nullptr;
        if (L != nullptr) {
            L->FreeNotification(this);
        }
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override {
        TComponent::Notification(AComponent, Operation);
        // Notifications about other components arrive here too, hence the comparison with Lista.
        // Clearing Carregada as well makes the next CarregarActionListPrincipal search the main
        // form again.
        if (Operation == opRemove && AComponent == Lista) {
            Lista = nullptr;
            Carregada = false;
        }
    }
};

TObservadorLista& Observador() {
    // Allocated once and never deleted, so a list that is freed during static destruction still
    // has a live observer to notify.
    static auto* O = new TObservadorLista;
    return *O;
}

// The switch is tested only here, so callers have already built the text by the time logging turns
// out to be off.
void LogarSe(const TObject* ASender, const QString& ATexto) {
    if (nUtil::EhLogar()) {
        nUtil::Logar(ASender, ATexto);
    }
}

QString TextoBool(bool A) {
    return A ? QStringLiteral("True") : QStringLiteral("False");
}

// The selection check: a refusal ends the opening silently.
void ChecarSelecaoAcao(TnAction* AAction) {
    if (nDMConexao_U::nDMConexao == nullptr || AAction == nullptr) {
        return;
    }
    auto* Sel = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao->DMSelecao());
    if (Sel != nullptr && !Sel->ChecarSelecao(static_cast<TObject*>(AAction))) {
        rtl::Abort();
    }
}

// The first action wins: a module that already has one keeps it when it is reused from another
// action. FreeNotification makes the action tell the module when it is destroyed, so the stored
// pointer can be dropped.
void GuardarAcao(TnDM* ADM, TnAction* AAction) {
    if (ADM->Action() == nullptr && AAction != nullptr) {
        ADM->FAction = AAction;
        AAction->FreeNotification(ADM);
    }
}

// Steps 4 and 5 of the action check: the right and the routine file's integrity.
void ChecarDireitoDaAcao(TnAction* AAction) {
    if (AAction == nullptr) {
        return;
    }
    // The limit itself counts as denied: a right equal to DireitoMaximoNegado is refused, and the
    // first value above it passes.
    if (AAction->Direito() <= nActionList_U::DireitoMaximoNegado) {
        throw EnDireitoUsuario(QStringLiteral("Você não possui direito da ação.") + nUtilForm::PegarInfoAcao(AAction) +
                               QStringLiteral("\r\nContate o administrador do sistema."));
    }
    auto* Power = dynamic_cast<TnActionPower*>(AAction);
    InDMDireitoUsuario* Usuario = DireitoUsuario;
    // The file check below applies only to routine actions, and only when a rights module is set
    // and the user is not an administrator.
    if (Power == nullptr || Usuario == nullptr || Usuario->Administrador()) {
        return;
    }
    const Byte Tipo = Power->Tipo();
    bool Checar = true;
    // For kinds 7 to 15 the file check is skipped when the user has the total right on both the
    // custom query action and the current module's query configurator. With a module named "Abc"
    // the second name would be "actTAbcDPConfiguradorConsultaPersonalizada". One total right alone
    // is not enough.
    if (Tipo >= 7 && Tipo <= 15) {
        const QString Modulo = nUtilModulo::PegarNomeModulo(nUtilModulo::PegarModuloAtual());
        Checar = !(Usuario->PegarDireito(QStringLiteral("actExecutarConsultaPerso")) == nActionList_U::DireitoTotal &&
                   Usuario->PegarDireito(QStringLiteral("actT") + Modulo +
                                         QStringLiteral("DPConfiguradorConsultaPersonalizada")) ==
                       nActionList_U::DireitoTotal);
    }
    if (Checar) {
        // A kind beyond the end of the table yields an empty list name rather than an out-of-range
        // read; the check is still called.
        const QString Listas = Tipo < Infos().size() ? Infos()[Tipo].ListasHash : QString();
        nUtilArquivo::ChecarCodigoSegurancaArquivo(Listas, Power->NomeArquivo());
    }
}

// A folder with that name is refused just like a missing file, because isFile is true only for
// files.
void ExigirArquivo(TnActionPower* APower) {
    if (!QFileInfo(APower->NomeArquivo()).isFile()) {
        throw Exception(QStringLiteral("Arquivo \"") + APower->NomeArquivo() + QStringLiteral("\" não existe."));
    }
}

// Returns null for a kind outside the table, and callers turn that into an error that names the
// action or class. GetActionPowerInfoClass throws for the same index instead.
TClass ClasseDoTipo(Byte ATipo) {
    return ATipo < Infos().size() ? Infos()[ATipo].Classe : nullptr;
}

// A form of a TnFrm class owned by the application, made with the action; OnCreate run.
TCustomForm* NovoForm(TClass AClasse, TnAction* AAction) {
    // The constructor takes only an owner, so the action is published beforehand through
    // DefinirAcaoEmCriacao. The guard clears it on every way out, exceptions included, and being
    // declared before Obj it is destroyed after it, so the action stays published through
    // AfterConstruction too.
    struct TPendente {
        explicit TPendente(TnAction* A) { nFrm_U::DefinirAcaoEmCriacao(A); }
        ~TPendente() { nFrm_U::DefinirAcaoEmCriacao(nullptr); }
    } Pendente(AAction);
    // The unique_ptr covers only the stretch up to the cast: an object that is not a form is
    // destroyed when the exception leaves.
    std::unique_ptr<TObject> Obj(AClasse->CreateInstance(&rtl::Application()));
    auto* Form = dynamic_cast<TCustomForm*>(Obj.get());
    if (Form == nullptr) {
        throw Exception(QStringLiteral("actShowForm: Class desconhecida: ") + AClasse->ClassName());
    }
    // From here on the application, passed as owner to CreateInstance, is responsible for the
    // form.
    Obj.release();
    Form->AfterConstruction();
    return Form;
}

// Only nefMDIChild has an effect here. Without a main form, when the form is itself the main form,
// or when the main form has no MDI client area, the form stays an ordinary window.
void AplicarEstilo(TCustomForm* AForm, TnEstiloForm AEstilo) {
    if (AEstilo == nefMDIChild) {
        TCustomForm* Principal = rtl::Application().MainForm();
        if (Principal != nullptr && Principal != AForm && rtl::FindMDIClient(Principal) != nullptr) {
            rtl::AttachMDIChild(Principal, AForm);
        }
    }
}

void TrazerFrente(TCustomForm* AForm) {
    AForm->Show();
    if (QWidget* W = AForm->Widget()) {
        W->raise();
    }
}

// TnFrm is tried first and the visual data set interface second; a component that is neither is
// left untouched without an error.
void DefinirHelpKeyword(TComponent* AForm, const QString& AValor) {
    if (auto* F = dynamic_cast<TnFrm*>(AForm)) {
        F->SetHelpKeyword(AValor);
    } else if (auto* V = dynamic_cast<InFrmVisDataSet*>(AForm)) {
        V->SetHelpKeyword(AValor);
    }
}

// Compares the enumerator's name as text, so the result depends on the names held in the type
// information of TnProduto.
bool EhScandor() {
    return EnumInfoOf(TnProduto{}).NameOf(static_cast<int>(nUtil::PegarProduto())) == QLatin1String("npScandor");
}

// Callable only from inside a catch handler: the bare throw re-raises the exception being handled,
// and with none active the program terminates. The message is changed in place and the same object
// travels on, so its real type survives; exceptions not derived from Exception pass through
// unchanged.
[[noreturn]] void Prefixar(const QString& APrefixo) {
    try {
        throw;
    } catch (Exception& E) {
        E.SetMessage(APrefixo + E.Message());
        throw;
    }
}

// Hooks of the lower layers.
TComponent* GanchoCriarFormDataSet(TnClientDataSet* ADataSet, TComponent* AAction, const QString&) {
    return nUtilForm::CriarFormDataSet(ADataSet, dynamic_cast<TnAction*>(AAction));
}
TComponent* GanchoAcharForm(const QString& ANome) {
    return nUtilForm::AcharForm(ANome);
}
TComponent* GanchoCriarFormPorNome(const QString& AClasse) {
    return nUtilForm::CriarFormPorNome(AClasse);
}
// The registry first, then the object model's classes (the table module's custom forms).
TClass GanchoAcharClasse(const QString& ANome) {
    const TClass C = nUtilForm::AcharClasse(ANome);
    return C != nullptr ? C : GetClass(ANome);
}
// Runs only the right and file checks. The comparison of action name with class name belongs to
// ChecarDireitoAcao and is not made on this path.
void GanchoChecarDireito(TComponent* AAction) {
    ChecarDireitoDaAcao(dynamic_cast<TnAction*>(AAction));
}
void GanchoFecharForm(const QString& ANome) {
    if (TCustomForm* F = nUtilForm::AcharForm(ANome)) {
        F->Close();
    }
}
TDataSetState GanchoEstadoForm(const QString& ANome) {
    return nUtilForm::PegarEstadoForm(ANome);
}
void GanchoCursorNoFim() {
    // With no focused widget, or one that is not a line edit, the cast gives null and nothing
    // happens. Passing false to end moves the cursor without selecting the text.
    if (auto* Edit = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
        Edit->end(false);
    }
}

}  // namespace

namespace nUtilForm {

// Both stay empty until something assigns them; the report hooks below test for that and return
// null.
TExecutarRelatorioProc ExecutarRelatorioProc;
TExecutarRelatorioProc ExecutarRelatorioFRProc;

InDMDireitoUsuario* nDMDireitoUsuario() {
    return DireitoUsuario;
}

void DefinirDMDireitoUsuario(InDMDireitoUsuario* ADireito) {
    DireitoUsuario = ADireito;
}

// ---- Registry -----------------------------------------------------------------------------------

const std::vector<TClass>& ListaClasses() {
    // Creates the registry if it does not exist yet, so there is always a list to refer to.
    // Registering or removing a class while iterating over it invalidates the iterators.
    return PegarRegistro().Lista;
}

void RegistrarClasse(TClass AClasse) {
    // Nothing may escape: an exception leaving a static initialiser would terminate the program. A
    // class whose registration failed is simply absent from later lookups.
    try {
        if (AClasse != nullptr) {
            TRegistro& R = PegarRegistro();
            R.Lista.push_back(AClasse);
            R.Sujo = true;
        }
    } catch (...) {
    }
}

void DesregistrarClasse(TClass AClasse) {
    auto& R = Registro();
    if (!R) {
        return;
    }
    // Removes one entry only, so a class registered twice is still found after a single removal
    // and needs a second call.
    auto It = std::find(R->Lista.begin(), R->Lista.end(), AClasse);
    if (It != R->Lista.end()) {
        R->Lista.erase(It);
        R->Sujo = true;
    }
}

TClass AcharClasse(const QString& ANome) {
    auto& R = Registro();
    if (!R || ANome.isEmpty()) {
        return nullptr;
    }
    // The index is rebuilt at the first lookup after a change, so a long run of registrations
    // costs one rebuild. emplace does not overwrite an existing key, which is why the class
    // registered first keeps a name shared by several.
    if (R->Sujo) {
        R->Indice.clear();
        R->Indice.reserve(R->Lista.size());
        for (TClass C : R->Lista) {
            R->Indice.emplace(C->ClassName(), C);
        }
        R->Sujo = false;
    }
    auto It = R->Indice.find(ANome);
    return It != R->Indice.end() ? It->second : nullptr;
}

TClass PegarClasse(const QString& ANome) {
    TClass C = AcharClasse(ANome);
    if (C == nullptr) {
        // The full name was tried first, so a class whose own name has an underscore is still
        // found. Otherwise the part before the first underscore is tried: "TAbc_2" falls back to
        // "TAbc". Pos > 0 excludes a leading underscore, which would leave an empty name. The
        // class returned may therefore have a shorter name than the one asked for.
        const qsizetype Pos = ANome.indexOf(u'_');
        if (Pos > 0) {
            C = AcharClasse(ANome.left(Pos));
        }
    }
    if (C == nullptr) {
        throw EnClassNotFound(QStringLiteral("Formulário '%1' não encontrado!").arg(ANome));
    }
    return C;
}

// Returns the first match in the screen's order. An empty name would match any unnamed form, such
// as those made by CriarFormDataSet.
TCustomForm* AcharForm(const QString& ANome) {
    TScreen& S = rtl::Screen();
    for (int I = 0, N = S.FormCount(); I < N; ++I) {
        TCustomForm* F = S.Forms(I);
        if (MesmoNome(F->Name(), ANome)) {
            return F;
        }
    }
    return nullptr;
}

TComponent* AcharDM(const QString& ANome) {
    TScreen& S = rtl::Screen();
    for (int I = 0, N = S.DataModuleCount(); I < N; ++I) {
        TComponent* D = S.DataModules(I);
        if (MesmoNome(D->Name(), ANome)) {
            return D;
        }
    }
    // The second pass covers live modules that the screen does not list. The screen goes first, so
    // its module wins when both hold the name.
    for (TnDM* D : TnDM::ModulosVivos()) {
        if (MesmoNome(D->Name(), ANome)) {
            return D;
        }
    }
    return nullptr;
}

// ---- Main form and actions ----------------------------------------------------------------------

TCustomForm* MainForm() {
    try {
        TCustomForm* F = rtl::Application().MainForm();
        // A main form that does not implement InFrmMenu is treated as no main form, so callers
        // must handle null even while the application has one.
        return dynamic_cast<InFrmMenu*>(F) != nullptr ? F : nullptr;
    } catch (...) {
        Prefixar(QStringLiteral("function MainForm: TnFrmMenu;\r\n"));
    }
}

void CarregarActionListPrincipal() {
    TObservadorLista& O = Observador();
    if (O.Carregada) {
        return;
    }
    TCustomForm* F = MainForm();
    if (F == nullptr) {
        return;
    }
    // The rights list takes precedence; the plain action list is used only when the first is
    // absent or is not a TnActionList.
    auto* L = dynamic_cast<TnActionList*>(F->FindComponent(QStringLiteral("nActionListDireitos")));
    if (L == nullptr) {
        L = dynamic_cast<TnActionList*>(F->FindComponent(QStringLiteral("nActionList")));
    }
    // Storing null is harmless: Carregada stays false and the search is repeated at the next call,
    // when the form may already hold its lists.
    O.Definir(L);
}

TnActionList* ActionListPrincipal() {
    return Observador().Lista;
}

bool ActionListPrincipalCarregada() {
    return Observador().Carregada;
}

TnAction* MainAction(const QString& AName) {
    try {
        CarregarActionListPrincipal();
        TnActionList* L = ActionListPrincipal();
        if (L == nullptr) {
            return nullptr;
        }
        // An exact name ends the search; the module suffix is worked out only when this lookup
        // fails.
        if (auto* A = dynamic_cast<TnAction*>(L->FindAction(AName))) {
            return A;
        }
        const QString Geral = nUtilModulo::PegarIdentificadorModulo(TnPerModulo(0));
        const QString Prefixo = Geral.left(3);
        // A code is valid when it equals, ignoring case, the identifier of one of the listed
        // modules.
        auto Valido = [](const QString& ACodigo) {
            const QString U = ACodigo.toUpper();
            for (int V : {0, 1, 2, 3, 4, 6, 12}) {
                if (U == nUtilModulo::PegarIdentificadorModulo(TnPerModulo(V)).toUpper()) {
                    return true;
                }
            }
            return false;
        };
        // The module code is looked for inside the action name, first right after "act" and then
        // one character later, to step over a class's leading T. If the prefix were "Mod",
        // "actTCadxItem" would try "ModTCad", then "ModCadx". When neither is valid the general
        // module's identifier is used.
        QString Codigo = Prefixo + AName.mid(3, 4);
        if (!Valido(Codigo)) {
            Codigo = Prefixo + AName.mid(4, 4);
            if (!Valido(Codigo)) {
                Codigo = Geral;
            }
        }
        // With the code "ModCadx" from such a name, the action sought is "actTCadxItem_ModCadx".
        // The result is null when no such action exists.
        return dynamic_cast<TnAction*>(L->FindAction(AName + u'_' + Codigo));
    } catch (...) {
        Prefixar(QStringLiteral("function MainAction(_AName: String): TnAction;\r\n"));
    }
}

// AAction is both input and output: when it comes in null it is filled with the main list's action
// for the class, and the caller goes on with that one. Without a main action list it stays as it
// was passed.
void ChecarDireitoAcao(const QString& AClasse, TnAction*& AAction) {
    CarregarActionListPrincipal();
    if (ActionListPrincipal() == nullptr) {
        return;
    }
    if (AAction == nullptr) {
        AAction = MainAction(QStringLiteral("act") + AClasse);
    } else if (!AAction->Name().isEmpty()) {
        const QString& Nome = AAction->Name();
        // The class name may stand anywhere in the action name, ignoring case, so an action with a
        // module suffix such as "actTAbc_ModCadx" is accepted for "TAbc". Unnamed actions skip
        // this comparison but still go through the right check below.
        if (!MesmoNome(Nome, QStringLiteral("act") + AClasse) && !Nome.contains(AClasse, Qt::CaseInsensitive)) {
            throw EnDireitoUsuario(QStringLiteral("O action não condiz com a classe '") + AClasse +
                                   QStringLiteral("'.\r\n") + PegarInfoAcao(AAction) +
                                   QStringLiteral("\r\nContate o administrador do sistema."));
        }
    }
    ChecarDireitoDaAcao(AAction);
}

void ChecarBloqueioModulo(TnDM* ADM) {
    if (ADM == nullptr ||
        nUtilBloqueioModulo_U::ObjetoAutorizado(ADM->OperacoesClasse().PegarTipoObjeto(), ADM->Action())) {
        return;
    }
    const QString Motivo = nUtilBloqueioModulo_U::GanchoMensagemRestricao();
    InDMDireitoUsuario* Usuario = DireitoUsuario;
    // An administrator is only told about the restriction and the opening continues; for other
    // users the exception ends it.
    if (Usuario != nullptr && Usuario->Administrador()) {
        nDialogs::nShowMessage(
            QStringLiteral("Administrador, o item acessado possui restrições para outros usuários.\r\n\r\n") + Motivo);
        return;
    }
    throw Exception(QStringLiteral("Acesso negado!\r\n\r\n") + Motivo);
}

// ---- Creation -----------------------------------------------------------------------------------

TCustomForm* CriarForm(const QString& AClasse, bool& ACriado, TnAction* AAction, const QString& ASufixo) {
    LogarSe(&rtl::Application(), QStringLiteral("CriarForm (") + AClasse);
    // The checks come before the search for an open form, so they also run when an existing form
    // is about to be reused. This one goes first because it may fill in AAction, which the
    // selection check then receives.
    ChecarDireitoAcao(AClasse, AAction);
    ChecarSelecaoAcao(AAction);
    const TClass Classe = PegarClasse(AClasse);
    // Names are built from the class actually found, not from the text requested, with its leading
    // T removed. Class "TAbc" with suffix "2" gives the module name "Abc2" and the form name
    // "frmAbc2".
    const QString Base = Classe->ClassName().mid(1);
    TCustomForm* Result = AcharForm(QStringLiteral("frm") + Base + ASufixo);
    ACriado = Result == nullptr;
    TnDM* DM = nullptr;
    if (Result == nullptr) {
        // A data module class brings its own form through DM->CriarForm, while a TnFrm class is
        // built directly. A live module of the same name is reused and only receives the action if
        // it has none.
        if (Classe->InheritsFrom(TnDM::StaticClass())) {
            const QString NomeDM = Base + ASufixo;
            DM = dynamic_cast<TnDM*>(AcharDM(NomeDM));
            if (DM == nullptr) {
                DM = nDM_U::CriarDMClasse(Classe, AAction, NomeDM);
            } else {
                GuardarAcao(DM, AAction);
            }
            // Placed before DM->CriarForm so that a refusal comes before the module builds its
            // form.
            ChecarBloqueioModulo(DM);
            Result = dynamic_cast<TCustomForm*>(DM->CriarForm());
        } else if (Classe->InheritsFrom(TnFrm::StaticClass())) {
            Result = NovoForm(Classe, AAction);
            Result->SetName(QStringLiteral("frm") + Base + ASufixo);
        } else {
            throw Exception(QStringLiteral("actShowForm: Class desconhecida: ") + AClasse);
        }
    }
    if (Result != nullptr) {
        // DM is set only when this call went through a data module, whose own keyword is then
        // used. Otherwise the class name without its T serves as the keyword, except in the
        // npScandor product.
        if (DM != nullptr) {
            DefinirHelpKeyword(Result, DM->GetHelpKeyword());
        } else if (!EhScandor()) {
            DefinirHelpKeyword(Result, Base);
        }
    }
    LogarSe(Result, QStringLiteral("CriarForm. (") + AClasse + QStringLiteral(" fim novo:") + TextoBool(ACriado));
    return Result;
}

TCustomForm* CriarFormPorNome(const QString& AClasse, TnAction* AAction, const QString& ASufixo) {
    bool Criado = false;
    return CriarForm(AClasse, Criado, AAction, ASufixo);
}

TCustomForm* AbrirFormClasse(const QString& AClasse, TnAction* AAction, TnEstiloForm AEstilo, const QString& ASufixo) {
    bool Criado = false;
    TCustomForm* Form = CriarForm(AClasse, Criado, AAction, ASufixo);
    if (Form != nullptr) {
        // The style is applied only to a form made by this call; a reused one keeps the state it
        // has on screen. In the mode without interface the form is created and returned but never
        // shown.
        if (Criado) {
            AplicarEstilo(Form, AEstilo);
        }
        if (!nUtil::EhSemInterface()) {
            TrazerFrente(Form);
        }
    }
    return Form;
}

TCustomForm* ShowForm(TnAction* AAction, const QString& ASufixo, TnEstiloForm AEstilo) {
    if (auto* Power = dynamic_cast<TnActionPower*>(AAction)) {
        // The module's name identifies the open routine: "actAbc" with suffix "2" looks for
        // "Abc2". A second request for the same action and suffix therefore reuses the live module
        // instead of loading the file again.
        const QString Nome = Power->Name().mid(3) + ASufixo;
        auto* DM = dynamic_cast<TnDM*>(AcharDM(Nome));
        LogarSe(DM, QStringLiteral("ShowForm (") + Nome);
        bool Novo = false;
        if (DM == nullptr) {
            // Kind 5 is the one kind opened here without requiring its file on disk.
            if (Power->Tipo() != 5) {
                ExigirArquivo(Power);
            }
            // A separate variable is needed because ChecarDireitoAcao takes a reference to a
            // TnAction pointer, which cannot bind to Power. As Acao is not null, the call checks
            // it and does not replace it.
            TnAction* Acao = Power;
            ChecarDireitoAcao(Power->ExtrairClasseNomeInterno(), Acao);
            nUtilDll::THandleDll Handle = 0;
            // The loader takes plug-ins by bare name from its own folders only.
            const TClass Classe = Power->Tipo() == 255
                                      ? nUtilDll::CarregarClasseDll(QFileInfo(Power->NomeArquivo()).fileName(), Handle)
                                      : ClasseDoTipo(Power->Tipo());
            if (Classe == nullptr) {
                throw Exception(QStringLiteral("Class não encontrada para abrir: ") + Power->Caption());
            }
            // Tested before the instance is created, so a class of the wrong kind, from the table
            // or from a plug-in, is never constructed.
            if (!Classe->InheritsFrom(TnDM::StaticClass())) {
                throw Exception(QStringLiteral("A classe %1 não deriva de TnDM!").arg(Classe->ClassName()));
            }
            DM = nDM_U::CriarDMClasse(Classe, Power, QString());
            // The module receives the library handle only for kind 255, where CarregarClasseDll
            // was given Handle to fill in.
            if (Power->Tipo() == 255) {
                if (auto* P = dynamic_cast<InDMPower*>(DM)) {
                    P->SetDllHandle(Handle);
                }
            }
            // The module is created without a name and named here, so AcharDM finds it under this
            // name from now on.
            DM->SetName(Nome);
            Novo = true;
        } else {
            GuardarAcao(DM, Power);
        }
        ChecarBloqueioModulo(DM);
        auto* Form = dynamic_cast<TCustomForm*>(DM->CriarForm());
        if (Form != nullptr) {
            if (Novo) {
                AplicarEstilo(Form, AEstilo);
                // Maximises the new form when the screen then counts exactly two forms, for
                // example the main form and this one. Later forms keep their own window state.
                if (rtl::Screen().FormCount() == 2) {
                    Form->SetWindowState(wsMaximized);
                }
            }
            TrazerFrente(Form);
        }
        LogarSe(Form, QStringLiteral("ShowForm. (") + Nome + QStringLiteral(" fim novo:") + TextoBool(Novo));
        return Form;
    }
    // A null action also fails the cast above, so it arrives here and gets a clear message before
    // it is dereferenced below.
    if (AAction == nullptr) {
        throw Exception(QStringLiteral("ShowForm: _AAction = nil"));
    }
    const QString Classe = AAction->ExtrairClasseNomeInterno();
    TCustomForm* Form = nullptr;
    // Three ways to open: the class itself, the class inside a work area form, or the query form
    // named by ConsultaCadastro. The query form is used only for taConsulta with an interface
    // present, and the work area is bypassed in the cloud mode.
    if (AAction->TipoAbertura() != taConsulta || nUtil::EhSemInterface()) {
        if (AAction->ClassAreaTrabalho().isEmpty() || nUtil::EhCloud()) {
            Form = AbrirFormClasse(Classe, AAction, AEstilo, ASufixo);
        } else {
            // The action belongs to Classe, not to the container, so null is passed and the
            // container's own action is looked up by its class name. The container is opened
            // first, and its module is then asked to open Classe inside it.
            Form = AbrirFormClasse(AAction->ClassAreaTrabalho(), nullptr, nefNormal, ASufixo);
            if (auto* F = dynamic_cast<TnFrm*>(Form)) {
                if (auto* Area = dynamic_cast<IAreaTrabalho*>(F->DM())) {
                    Area->AbrirClasse(Classe, AAction->ClassWizard());
                }
            }
        }
    } else {
        Form = AbrirFormClasse(AAction->ConsultaCadastro(), nullptr, nefNormal, ASufixo);
        if (auto* F = dynamic_cast<TnFrm*>(Form)) {
            F->SetOrigem(toCadastro);
        }
    }
    // The action's caption is only a fallback; a form that already has a title keeps it.
    if (Form != nullptr && Form->Caption().isEmpty()) {
        Form->SetCaption(AAction->Caption());
    }
    return Form;
}

TComponent* CriarFormDataSet(TnClientDataSet* ADataSet, TnAction* AAction) {
    if (ADataSet == nullptr || ADataSet->Owner() == nullptr) {
        throw Exception(QStringLiteral(
            "function CriarForm(_ADataSet: TnClientDataSet; _AAction: TnAction): TnFrm;\r\n_ADataSet.Owner = nil"));
    }
    // The right is checked against the class of the data set's owner, not against the form class
    // chosen below.
    ChecarDireitoAcao(QString::fromLatin1(ADataSet->Owner()->ClassName()), AAction);
    ChecarSelecaoAcao(AAction);
    TClass Classe = nullptr;
    switch (ADataSet->TipoForm()) {
        case ntfCadPersonalizado:
        case ntfConPersonalizado:
            // The two custom kinds take their class from the data set, which must be set and
            // derive from TnFrm; the other kinds use fixed classes from the registry.
            Classe = ADataSet->ClassForm;
            if (Classe == nullptr || !Classe->InheritsFrom(TnFrm::StaticClass())) {
                throw Exception(QStringLiteral("CriarForm: Classes personalizada dever ser derivada de TnFrm e não ") +
                                (Classe != nullptr ? Classe->ClassName() : QStringLiteral("nil")));
            }
            break;
        case ntfCadScrollBox:
            Classe = PegarClasse(QStringLiteral("TnFrmCadScrollBox"));
            break;
        case ntfConGrid:
            Classe = PegarClasse(QStringLiteral("TnFrmConGrid"));
            break;
        case ntfCadPage:
            Classe = PegarClasse(QStringLiteral("TnFrmCadPage"));
            break;
        case ntfCadGrid:
        case ntfCadCxGrid:
            Classe = PegarClasse(QStringLiteral("TnFrmCadGrid"));
            break;
    }
    TCustomForm* Form = NovoForm(Classe, AAction);
    // Leaves the form unnamed, so several can exist for the same class and a search for a
    // non-empty name through AcharForm does not return it.
    Form->SetName(QString());
    return Form;
}

// ANovo works both ways. On entry, true forces a new module and skips the search by name; on
// return, true means that a module was created by this call.
TnDM* CriarDM(const QString& AClasse, bool& ANovo, TnAction* AAction, const QString& ASufixo) {
    LogarSe(&rtl::Application(), QStringLiteral("CriarDM (") + AClasse);
    ChecarDireitoAcao(AClasse, AAction);
    ChecarSelecaoAcao(AAction);
    auto* Power = dynamic_cast<TnActionPower*>(AAction);
    // For a routine action the name comes from the action, not from AClasse: action "actAbc" gives
    // Classe "TactAbc" and, without a suffix, the module name "actAbc". The class to instantiate
    // then comes from the table of kinds.
    const QString Classe = Power != nullptr ? QStringLiteral("T") + Power->Name() : AClasse;
    const QString Nome = Classe.mid(1) + ASufixo;
    TnDM* DM = nullptr;
    if (!ANovo) {
        if (TComponent* C = AcharDM(Nome)) {
            DM = dynamic_cast<TnDM*>(C);
            // The name is held by a component that is not a TnDM. Throwing here avoids creating a
            // second component with the same name.
            if (DM == nullptr) {
                throw EInvalidCast(QStringLiteral("Invalid class typecast"));
            }
        }
    }
    if (DM == nullptr) {
        TClass C = nullptr;
        if (Power != nullptr) {
            ExigirArquivo(Power);
            C = ClasseDoTipo(Power->Tipo());
        } else {
            C = PegarClasse(Classe);
        }
        if (C == nullptr || !C->InheritsFrom(TnDM::StaticClass())) {
            throw Exception(QStringLiteral("A classe %1 não deriva de TnDM!").arg(Classe));
        }
        // ANovo still holds the caller's request here, so it must be read before the next line
        // overwrites it. A forced new module gets an empty name, since one with the usual name may
        // already be alive.
        DM = nDM_U::CriarDMClasse(C, AAction, ANovo ? QString() : Nome);
        ANovo = true;
    } else {
        GuardarAcao(DM, AAction);
    }
    LogarSe(DM, QStringLiteral("CriarDM. (") + Classe + QStringLiteral(" fim novo:") + TextoBool(ANovo));
    return DM;
}

TnDM* CriarDMSufixo(const QString& AClasse, TnAction* AAction, const QString& ASufixo) {
    bool Novo = false;
    return CriarDM(AClasse, Novo, AAction, ASufixo);
}

TnDM* CriarDMAcao(const QString& AClasse, TnAction* AAction) {
    // Starting with true makes each call create a fresh, unnamed module.
    bool Novo = true;
    return CriarDM(AClasse, Novo, AAction, QString());
}

bool DestruirDM(const QString& AClasse, const QString& ASufixo) {
    // The leading T is dropped to match the names CriarDM gives: "TAbc" with suffix "2" looks for
    // "Abc2".
    TComponent* C = AcharDM(AClasse.mid(1) + ASufixo);
    if (C == nullptr) {
        return false;
    }
    if (auto* DM = dynamic_cast<TnDM*>(C)) {
        LiberarDM(DM);
    } else {
        delete C;
    }
    return true;
}

void LiberarDM(TnDM*& ADM) {
    if (ADM == nullptr) {
        return;
    }
    // The caller's pointer becomes null before anything is destroyed, so code run by the
    // destructors no longer sees the module through it.
    TnDM* const DM = std::exchange(ADM, nullptr);
    TComponent* const Form = DM->FForm;
    // Decided before the form is deleted, because the cast reads the module and the module may be
    // gone afterwards. A module without a form, or of the TnDMDataSet family, is deleted below if
    // still alive; any other is not deleted here.
    const bool Libera = Form == nullptr || dynamic_cast<TnDMDataSet*>(DM) != nullptr;
    if (Form != nullptr) {
        delete Form;
    }
    // The form may have taken the module with it.
    if (Libera) {
        // DM may dangle at this point, so it is only compared by address until it is found among
        // the live modules. The break matters: deleting the module may change the list being
        // walked.
        for (TnDM* Vivo : TnDM::ModulosVivos()) {
            if (Vivo == DM) {
                delete DM;
                break;
            }
        }
    }
}

// ---- Kinds of routine actions -------------------------------------------------------------------

namespace {
TnActionPowerInfo& InfoDoTipo(Byte ATipo) {
    auto& V = Infos();
    if (ATipo >= V.size()) {
        // Kinds in between are filled with empty entries: setting kind 9 in an empty table makes
        // it 10 long. Use the returned reference at once, as a later growth can move the elements.
        V.resize(std::size_t(ATipo) + 1);
    }
    return V[ATipo];
}
}  // namespace

void SetActionPowerInfoClass(Byte ATipo, TClass AClasse) {
    TnActionPowerInfo& I = InfoDoTipo(ATipo);
    I.Classe = AClasse;
    // Changing the class discards the file lists of the previous one, so SetActionPowerInfoListas
    // has to be called after this function, not before.
    I.ListasHash.clear();
}

void SetActionPowerInfoListas(Byte ATipo, const QString& AListas) {
    InfoDoTipo(ATipo).ListasHash = AListas;
}

TClass GetActionPowerInfoClass(Byte ATipo) {
    if (ATipo >= Infos().size()) {
        throw Exception(QStringLiteral("GetActionPowerInfoClass index %1 não existe!").arg(ATipo));
    }
    return Infos()[ATipo].Classe;
}

QString GetActionPowerInfoListas(Byte ATipo) {
    if (ATipo >= Infos().size()) {
        throw Exception(QStringLiteral("GetActionPowerInfoListas index %1 não existe!").arg(ATipo));
    }
    return Infos()[ATipo].ListasHash;
}

int ActionPowerInfoCount() {
    // This is the highest kind set so far plus one, so it also counts gaps that have no class.
    return static_cast<int>(Infos().size());
}

// ---- Report hooks -------------------------------------------------------------------------------

TCustomForm* ExecutarRelatorioHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                                   bool AOcultarParametros, const QStringList& AValores, bool AFlag,
                                   const QStringList& ALimpar, const QString& ASufixo) {
    if (!ExecutarRelatorioProc) {
        return nullptr;
    }
    // The values after ALimpar are fixed for callers of this hook; only the parameters in its own
    // signature can vary.
    return ExecutarRelatorioProc(ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores, AFlag, ALimpar,
                                 true, false, false, false, false, ASufixo);
}

TCustomForm* ExecutarRelatorioFRHook(const QString& ARelatorio, bool AShowModal, bool ATemParametros,
                                     bool AOcultarParametros, const QStringList& AValores, bool AFlag,
                                     const QStringList& ALimpar, const QString& ASufixo) {
    if (!ExecutarRelatorioFRProc) {
        return nullptr;
    }
    return ExecutarRelatorioFRProc(ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores, AFlag,
                                   ALimpar, true, false, false, false, false, ASufixo);
}

// ---- Data-module services -----------------------------------------------------------------------

TDataSetState PegarEstadoForm(const QString& ANomeForm) {
    QString Nome = ANomeForm;
    // Accepts a class name or a bare name: "TAbc" and "Abc" both look for "frmAbc". Any name
    // starting with a capital T loses that letter.
    if (Nome.startsWith(u'T')) {
        Nome.remove(0, 1);
    }
    TCustomForm* F = AcharForm(QStringLiteral("frm") + Nome);
    // A name containing double quotes is searched as written first, and only then with the quotes
    // removed.
    if (F == nullptr && Nome.contains(u'"')) {
        F = AcharForm(QStringLiteral("frm") + QString(Nome).remove(u'"'));
    }
    if (F == nullptr) {
        // A form that is not open reports dsBrowse, while an open form without a data set reports
        // dsInactive, so callers can tell the two apart.
        return dsBrowse;
    }
    auto* Vis = dynamic_cast<InFrmVisDataSet*>(F);
    if (Vis == nullptr) {
        throw Exception(QStringLiteral("Formulário não herda de TnFrmVisDataSet: frm") + Nome);
    }
    TnClientDataSet* CDS = Vis->GetClientDataSet();
    return CDS != nullptr ? CDS->State() : dsInactive;
}

void SincronizarInserirOuAlterar(const QString& ANomeDM, TDataSet* ADataSet) {
    // An empty name must stop here, because AcharDM would match it with any unnamed module. A
    // module that is not open, or is of another type, is skipped silently.
    if (ANomeDM.isEmpty()) {
        return;
    }
    if (auto* DM = dynamic_cast<TnDMClientDataSet*>(AcharDM(ANomeDM))) {
        DM->SincroInserirOuAlterar(ADataSet);
    }
}

void SincronizarDeletar(const QString& ANomeDM, const QString& AChaves, const QVariant& AValores) {
    if (ANomeDM.isEmpty()) {
        return;
    }
    if (auto* DM = dynamic_cast<TnDMClientDataSet*>(AcharDM(ANomeDM))) {
        DM->SincroDeletar(AChaves, AValores);
    }
}

TnClientDataSet* PegarClientDataSet(TObject* AObj) {
    if (AObj == nullptr) {
        return nullptr;
    }
    // The data set is found through the property's type information, so no common base class is
    // required. An object without that property, or whose property holds another type, gives null.
    const TPropInfo* P = rtl::GetPropInfo(AObj, QStringLiteral("ClientDataSet"));
    return P != nullptr ? dynamic_cast<TnClientDataSet*>(P->GetObject(AObj)) : nullptr;
}

namespace {

// The data modules' report actions reach the report hooks of the form framework.
void GanchoRelatorio(const QString& ARelatorio, bool AShowModal, bool ATemParametros, bool AOcultarParametros,
                     const QVector<QString>& AValores, bool AFlag, const QVector<QString>& ALimpar,
                     const QString& ASufixo) {
    ExecutarRelatorioHook(ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores, AFlag, ALimpar,
                          ASufixo);
}

void GanchoRelatorioFR(const QString& ARelatorio, bool AShowModal, bool ATemParametros, bool AOcultarParametros,
                       const QVector<QString>& AValores, bool AFlag, const QVector<QString>& ALimpar,
                       const QString& ASufixo) {
    ExecutarRelatorioFRHook(ARelatorio, AShowModal, ATemParametros, AOcultarParametros, AValores, AFlag, ALimpar,
                            ASufixo);
}

}  // namespace

// Lower layers reach the form factory only through these function pointers, which keeps them from
// depending on it. Call this before any of those layers needs to create or find forms, check
// rights or run reports.
void InstalarGanchosFabrica() {
    nUtil::GanchoExecutarRelatorio.Definir(&GanchoRelatorio);
    nUtil::GanchoExecutarRelatorioFR.Definir(&GanchoRelatorioFR);
    nFrmDataSetIntf::GanchoCriarFormDataSet.Definir(&GanchoCriarFormDataSet);
    nFrmDataSetIntf::GanchoAcharForm.Definir(&GanchoAcharForm);
    nFrmDataSetIntf::GanchoCriarFormPorNome.Definir(&GanchoCriarFormPorNome);
    nFrmDataSetIntf::GanchoAcharClasse.Definir(&GanchoAcharClasse);
    nDM_U::GanchoChecarDireitoAcao.Definir(&GanchoChecarDireito);
    nDMConexao_U::GanchoFecharForm.Definir(&GanchoFecharForm);
    nFieldExpressions_U::PegarEstadoForm.Definir(&GanchoEstadoForm);
    nFrmDataSetIntf::GanchoCursorNoFim.Definir(&GanchoCursorNoFim);
}

}  // namespace nUtilForm
