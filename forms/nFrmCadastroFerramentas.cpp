// The record form's tools beyond editing: the browse link, the reports menu, the user filter,
// the field locator, the user's configuration, bulk maintenance and the self test.
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "core/nUtil.h"
#include "core/nUtil/Formatacao.h"
#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/TiposCampo.h"
#include "data/connection/nSQLDataSet_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDM_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/util/nFraControleIntf.h"
#include "data/util/nUtilDB/Codigos.h"
#include "forms/nFrmCadGrid_U.h"
#include "forms/nFrmCadastro_U.h"
#include "forms/nFrmDlgCfgCadastro_U.h"
#include "forms/nFrmDlgFiltro_U.h"
#include "forms/nFrmDlgManut_U.h"
#include "forms/nUtilForm.h"
#include "forms/nUtilManutDados_U.h"
#include "platform/db/DB.h"
#include "platform/db/DBClient.h"
#include "platform/os/Process.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/CheckLst.h"
#include "platform/widgets/DBGrids.h"
#include "platform/widgets/ComCtrls.h"
#include "platform/widgets/Menus.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBGrid_U.h"
#include "ui/nInputDlg_U.h"
#include "ui/nPopupMenu_U.h"
#include "ui/nToolBar_U.h"

namespace {

// Raised by actManutExecute when the module's PodeManutencaoTela answers false, before any dialog
// opens.
const QString MsgManutNaoConfigurada =
    QStringLiteral("Cadastro não está configurado para utilizar o recurso de manutenção dos dados, se necessário "
                   "entrar em contato com o suporte.");

// A dataset in dsSetKey does not count here, unlike in the helper of the same name in
// nFrmCadastro_U.cpp. actManutExecute uses the answer to cancel just a record being edited or
// inserted; a null dataset gives false.
bool EmEdicao(TDataSet* DS) {
    return DS != nullptr && (DS->State() == dsEdit || DS->State() == dsInsert);
}

// The names come in index order and in upper case, so callers must upper-case a field name before
// looking it up with contains().
QStringList NomesIndice(TDataSet* DS) {
    QStringList Nomes;
    for (Integer I = 0; I < TnDataSetHelper::GetIndexFieldCount(DS); ++I) {
        Nomes << TnDataSetHelper::GetIndexField(DS, I)->FieldName().toUpper();
    }
    return Nomes;
}

// The null test sits in the loop condition, so a missing bar gives nullptr just as an action
// without a button does; the caller then falls back to the form's own position.
TToolButton* BotaoDaAcao(TToolBar* ABarra, TBasicAction* AAcao, const TnFrmCadastro* AForm) {
    for (Integer I = 0; ABarra != nullptr && I < ABarra->ButtonCount(); ++I) {
        if (AForm->AcaoDoBotao(ABarra->Buttons(I)) == AAcao) {
            return ABarra->Buttons(I);
        }
    }
    return nullptr;
}

// The module at the top of ADataSet's chain of masters (each master dataset's owner); nullptr when
// the dataset has no master module. The bound keeps a cycle of links from looping.
TnDM* MestreDoTopo(TDataSet* ADataSet) {
    TnDM* Topo = nullptr;
    TDataSet* D = ADataSet;
    for (int Nivel = 0; D != nullptr && Nivel < 32; ++Nivel) {
        auto* C = dynamic_cast<TClientDataSet*>(D);
        TDataSource* Fonte = C != nullptr ? C->MasterSource() : nullptr;
        TDataSet* Mestre = Fonte != nullptr ? Fonte->DataSet() : nullptr;
        auto* M = Mestre != nullptr ? dynamic_cast<TnDM*>(Mestre->Owner()) : nullptr;
        // The climb ends at a master no TnDM owns or one owned by the module just found. For a
        // detail under dataset X (module MX), itself under dataset Y (module MY) with no master,
        // Topo becomes MX, then MY, and MY is returned.
        if (M == nullptr || M == Topo) {
            break;
        }
        Topo = M;
        D = Mestre;
    }
    return Topo;
}

// Compares the address with the list of live modules and never dereferences it, so it may be asked
// about a module that has already been destroyed.
bool EstaVivo(const TnDM* AModulo) {
    const std::vector<TnDM*> Vivos = TnDM::ModulosVivos();
    return std::find(Vivos.begin(), Vivos.end(), AModulo) != Vivos.end();
}

// The master module's form freed and opened again by its action. Deferred to the event loop: the
// form may be the one whose action runs now, or hold it embedded. A module gone meanwhile is left.
void ReabrirFormMestre(TnDM* AMestre) {
    // The action is read now, while the module surely exists; the deferred call may touch AMestre
    // only after EstaVivo has found it.
    auto* Abertura = dynamic_cast<TBasicAction*>(AMestre->Action());
    QTimer::singleShot(0, QCoreApplication::instance(), [AMestre, Abertura] {
        if (!EstaVivo(AMestre)) {
            return;
        }
        delete AMestre->FForm;
        if (Abertura != nullptr) {
            Abertura->Execute();
        }
    });
}

}  // namespace

// ---- Maintenance field settings -----------------------------------------------------------------

namespace nFrmCadastro_U {

// Readies the fields for the maintenance grid and notes in A and B what RestaurarCamposManut needs
// to undo it. B takes the widths of lookup and index fields, A the settings of the other visible
// fields. A visible field NOME, 30 wide and writable, leaves NOME=1, NOMEDisplayWidth=30 and
// NOMEReadOnly=0 in A. Both maps must go back unchanged to the restoring call.
void PrepararCamposManut(TDataSet* ADataSet, const QStringList& ANomes, const TCheckListBox* AList,
                         TAjustesCampos& A, TAjustesCampos& B) {
    const QStringList Indices = NomesIndice(ADataSet);
    const QString Largura = QStringLiteral("DisplayWidth");
    for (Integer I = 0; I < ADataSet->FieldCount(); ++I) {
        TField* F = ADataSet->Fields()->Fields(I);
        const QString Nome = F->FieldName();
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        if (F->Lookup()) {
            B.insert(Nome + Largura, QString::number(F->DisplayWidth()));
            // A lookup field follows the field before it, normally its key. The loop goes in field
            // order, so that neighbour already has its new visibility; the first field has no
            // neighbour to follow.
            if (I > 0) {
                F->SetVisible(ADataSet->Fields()->Fields(I - 1)->Visible());
            }
        } else if (Indices.contains(Nome.toUpper())) {
            // Index fields identify the record, so their definitions are disabled for the time of
            // the maintenance; RestaurarCamposManut enables them again.
            if (Def != nullptr) {
                Def->SetEnabled(false);
            }
            B.insert(Nome + Largura, QString::number(F->DisplayWidth()));
        } else if (F->Visible()) {
            if (Def != nullptr && (Def->TipoControle() == ntcComboBox || Def->TipoControle() == ntcLink ||
                                   Def->TipoControle() == ntcLinkEdit)) {
                Def->SetGridButtonStyle(cbsAuto);
            }
            A.insert(Nome, QStringLiteral("1"));
            A.insert(Nome + Largura, QString::number(F->DisplayWidth()));
            // Kept so that a read-only field stays read-only afterwards.
            A.insert(Nome + QStringLiteral("ReadOnly"), F->ReadOnly() ? QStringLiteral("1") : QStringLiteral("0"));
            // The position of the name in ANomes is also the item number in AList, so both must be
            // in the same order. The match is case-sensitive, and a name not found, or beyond the
            // list's end, leaves the field visible.
            const auto Pos = ANomes.indexOf(Nome);
            if (AList != nullptr && Pos >= 0 && Pos < AList->Items()->Count()) {
                F->SetVisible(AList->Checked(static_cast<Integer>(Pos)));
            }
        }
    }
}

// Undoes PrepararCamposManut with the same tests in the same order, so that each field looks for
// its settings in the map that received them: B for lookup and index fields, A for the others.
void RestaurarCamposManut(TDataSet* ADataSet, const TAjustesCampos& A, const TAjustesCampos& B) {
    const QStringList Indices = NomesIndice(ADataSet);
    const QString Largura = QStringLiteral("DisplayWidth");
    const auto Largo = [&Largura](TField* F, const TAjustesCampos& L) {
        // A field with no noted width yields an empty string, toInt reports failure, and the width
        // it has now stays.
        bool Ok = false;
        const Integer W = L.value(F->FieldName() + Largura).toInt(&Ok);
        if (Ok) {
            F->SetDisplayWidth(W);
        }
    };
    for (Integer I = 0; I < ADataSet->FieldCount(); ++I) {
        TField* F = ADataSet->Fields()->Fields(I);
        const QString Nome = F->FieldName();
        if (F->Lookup()) {
            Largo(F, B);
            F->SetVisible(true);
        } else if (Indices.contains(Nome.toUpper())) {
            if (TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F)) {
                Def->SetEnabled(true);
            }
            Largo(F, B);
        } else if (F->ReadOnly()) {
            F->SetVisible(true);
            Largo(F, A);
            // The flag comes from the note taken beforehand: "1" leaves the field read-only, "0"
            // makes it writable again.
            F->SetReadOnly(A.value(Nome + QStringLiteral("ReadOnly")) == QLatin1String("1"));
        } else if (A.contains(Nome)) {
            F->SetVisible(A.value(Nome) == QLatin1String("1"));
            Largo(F, A);
        }
    }
}

}  // namespace nFrmCadastro_U

// ---- Reports ------------------------------------------------------------------------------------

void TnFrmCadastro::SetClientDataSet(TnClientDataSet* Value) {
    // The inherited binding comes first. Unbinding with nullptr ends here and leaves the reports
    // menu as it was.
    TnFrmVisDataSet::SetClientDataSet(Value);
    if (Value == nullptr) {
        return;
    }
    // A dataset bound again does not repeat its reports.
    while (FPopupMenuRelatorio->Items()->Count() > 0) {
        // Deleting an item takes it out of its parent's list, so item 0 is a different one at each
        // pass and the count falls to zero.
        delete FPopupMenuRelatorio->Items()->Items(0);
    }
    if (Value->Relatorios()->Count() > 0) {
        auto* M = dynamic_cast<TnDM*>(Value->Owner());
        // The reports run through the module that owns the dataset. With another kind of owner the
        // event stays empty and the items are added without a handler.
        const TNotifyEvent Executar = M != nullptr ? MakeEvent(M, &TnDM::DoExecuteReport) : TNotifyEvent();
        nUtilForm::AdicionarRelatoriosPopup(FPopupMenuRelatorio, Value->Relatorios()->ToStringList(), nActionList(),
                                            Executar);
        nUtilForm::DiferenciarItensPopup(FPopupMenuRelatorio);
        FRelatorios->SetEnabled(true);
    } else {
        FRelatorios->SetEnabled(false);
    }
}

void TnFrmCadastro::ActRelatoriosExecute(TObject*) {
    TMenuItem* Itens = FPopupMenuRelatorio->Items();
    // A single report runs at once, several open the menu, and none does nothing. The menu opens
    // at the lower left corner of the button, or at the form's corner when the button has no
    // widget.
    if (Itens->Count() == 1) {
        Itens->Items(0)->Click();
    } else if (Itens->Count() > 1) {
        TToolButton* Botao = BotaoDaAcao(FToolBarCad, FRelatorios, this);
        QWidget* W = Botao != nullptr ? Botao->Widget() : nullptr;
        const QPoint P = W != nullptr ? W->mapToGlobal(QPoint(0, W->height())) : QPoint(Left(), Top());
        FPopupMenuRelatorio->SetPopupComponent(Botao);
        FPopupMenuRelatorio->Popup(P.x(), P.y());
    }
}

// ---- Browse form --------------------------------------------------------------------------------

TnClientDataSet* TnFrmCadastro::DataSetConsulta() const {
    // Asks the form for its dataset by way of nUtilForm first and through the InFrmVisDataSet
    // interface if that gives none. With no browse form the interface cast is null as well and the
    // result is nullptr.
    TnClientDataSet* DS = nUtilForm::PegarClientDataSet(FfrmConsulta);
    if (auto* Vis = dynamic_cast<InFrmVisDataSet*>(FfrmConsulta); DS == nullptr && Vis != nullptr) {
        DS = Vis->GetClientDataSet();
    }
    return DS;
}

// Settles the pending record, creates the browse form the first time, and opens it with a filter
// made of the dataset's active filter plus one condition for each index field ahead of the key
// being looked up. The browse query's SQL is read just to give those fields their table alias.
void TnFrmCadastro::ActConsultarExecute(TObject*) {
    // "Cancelar" to the save question saves all the same; after an error and the cancel it
    // offers, the check finds nothing pending.
    ComRecuperacao([this] {
        if (!ChecarRegistroPendente(this)) {
            FPost->Execute();
        }
    });
    auto* N = dynamic_cast<TnClientDataSet*>(ClientDataSet());
    auto* M = N != nullptr ? dynamic_cast<TnDMClientDataSet*>(N->Owner()) : nullptr;
    if (N == nullptr || N->CadCons.trimmed().isEmpty()) {
        return;
    }
    if (FfrmConsulta == nullptr) {
        // The class name is the dataset's CadCons with a "T" in front. SetfrmConsulta also asks
        // for free notification, so the pointer is cleared when the form goes and the next call
        // creates another.
        SetfrmConsulta(dynamic_cast<TnFrm*>(nUtilForm::CriarFormPorNome(QStringLiteral("T") + N->CadCons)));
    }
    TnClientDataSet* Consulta = DataSetConsulta();
    QString SQLConsulta;
    if (Consulta != nullptr) {
        SQLConsulta = TnDataSetHelper::GetCommandText(Consulta);
        auto* MC = dynamic_cast<TnDMClientDataSet*>(Consulta->Owner());
        // A browse dataset without a command text of its own takes the SQL from its module's query
        // component.
        if (SQLConsulta.trimmed().isEmpty() && MC != nullptr) {
            SQLConsulta = MC->nSQLDataSet->CommandText();
        }
    }
    QString Filtro = N->Filtered() ? N->Filter() : QString();

    const QStringList Indices = NomesIndice(N);
    TField* Chave = ActiveField();
    const auto EhIndice = [&Indices](TField* F) { return F != nullptr && Indices.contains(F->FieldName().toUpper()); };
    const bool MestreDetalhe = EhMestreDetalhe();
    if (MestreDetalhe) {
        // Master fields are separated by semicolons, so "EMPRESA;FILIAL" has one separator and
        // gives 2. Index field number 2, counted from zero, is then the first that belongs to the
        // detail itself, and it becomes the key when the focus is on no index field.
        const Integer NMestre = static_cast<Integer>(N->MasterFields().count(u';')) + 1;
        if (!EhIndice(Chave) && TnDataSetHelper::GetIndexFieldCount(N) > NMestre) {
            Chave = TnDataSetHelper::GetIndexField(N, NMestre);
        }
    }
    if (EhIndice(Chave)) {
        TDataSet* Mestre = MestreDetalhe ? N->MasterSource()->DataSet() : nullptr;
        // Stops at the key, so only the fields before it become conditions. With index
        // EMPRESA;FILIAL;CODIGO and the focus on CODIGO, the filter holds EMPRESA and FILIAL
        // joined by " and "; with the focus on EMPRESA nothing is added.
        for (Integer I = 0; I < TnDataSetHelper::GetIndexFieldCount(N) - 1; ++I) {
            TField* F = TnDataSetHelper::GetIndexField(N, I);
            if (F == Chave) {
                break;
            }
            // A condition on a column the browse dataset lacks could not be applied, so that field
            // is passed over.
            if (Consulta != nullptr && Consulta->FindField(F->FieldName()) == nullptr) {
                continue;
            }
            QVariant Valor = F->Value();
            // A detail record may not have its master's key filled in yet, so the value is read
            // from the master's field of the same name; when that is null too, the field gives no
            // condition.
            if (F->IsNull()) {
                TField* DoMestre = Mestre != nullptr ? Mestre->FindField(F->FieldName()) : nullptr;
                if (DoMestre == nullptr || DoMestre->IsNull()) {
                    continue;
                }
                Valor = DoMestre->Value();
            }
            if (!Filtro.isEmpty()) {
                Filtro += QStringLiteral(" and ");
            }
            Filtro += nUtil::PegarCampoComAlias(F->FieldName(), SQLConsulta) + QStringLiteral(" = ") +
                      nUtil::ValorParaFiltro(Valor);
        }
    }
    if (M != nullptr) {
        M->ShowCadCons(Filtro, QString());
    }
    FormActivate(this);
}

// ---- User filter --------------------------------------------------------------------------------

void TnFrmCadastro::ActFiltrarRegistrosCadastroExecute(TObject*) {
    TDataSet* DS = ClientDataSet();
    if (DS == nullptr) {
        return;
    }
    const QString Anterior = FFiltroPadrao;
    // FFiltroPadrao holds the user's part of the filter exactly as it was appended, " and "
    // included, so that the next call can cut it out again. With base filter "ATIVO = 1" and
    // choice "UF = 1", it keeps " and UF = 1" and the dataset gets "ATIVO = 1 and UF = 1". The
    // earlier part is removed even when the dialog is cancelled, so cancelling clears the user's
    // filter.
    FFiltroPadrao.clear();
    const bool Confirmado = nFrmDlgFiltro_U::ShowFiltro(DS, FFiltroPadrao, false, {});
    QString Filtro = DS->Filter();
    if (!Anterior.isEmpty()) {
        const qsizetype I = Filtro.indexOf(Anterior, 0, Qt::CaseInsensitive);
        if (I >= 0) {
            Filtro.remove(I, Anterior.size());
        }
        Filtro = Filtro.trimmed();
    }
    if (!Confirmado) {
        FFiltroPadrao.clear();
    }
    if (!Filtro.isEmpty() && !FFiltroPadrao.isEmpty()) {
        FFiltroPadrao = QStringLiteral(" and ") + FFiltroPadrao;
    }
    DS->SetFiltered(false);
    Filtro = (Filtro + FFiltroPadrao).trimmed();
    DS->SetFilter(Filtro);
    // An empty text leaves filtering switched off, which ActConsultarExecute and
    // RemoverFiltroPadrao test through Filtered().
    DS->SetFiltered(!Filtro.isEmpty());
}

// ---- Field locator ------------------------------------------------------------------------------

void TnFrmCadastro::actLocalizarCampoExecute(TObject*) {
    // Accents and case are taken off here and off each label in Tentar, so "descricao" finds
    // "Descrição". The text is remembered in that form and offered as the default next time.
    const QString Texto =
        nUtil::RemoverAcentos(nDialogs::nInputBox(QStringLiteral("Localizando Campo"),
                                                  QStringLiteral("Digite a descrição do campo..."), FLocateDefault))
            .toUpper();
    if (Texto.isEmpty()) {
        return;
    }
    FLocateDefault = Texto;
    TDataSet* DS = ClientDataSet();
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    if (DS == nullptr || M == nullptr) {
        return;
    }
    const Integer N = DS->FieldCount();
    Integer Inicio = 0;
    for (Integer I = 0; I < N; ++I) {
        TField* F = DS->Fields()->Fields(I);
        if (F->Visible() && M->EdFocusedField(F)) {
            // The search starts after the field that has the focus, so repeating it with the same
            // text goes on to the next match. With 5 fields and the focus on field 2, the order is
            // 3, 4, 0, 1, 2; with the focus on the last, it starts at 0.
            Inicio = I + 1 < N ? I + 1 : 0;
            break;
        }
    }
    // A match needs a visible field whose label contains the text and whose control EdFocusedField
    // accepts. When that call answers false, the search passes on to the next field.
    const auto Tentar = [&](Integer I) {
        TField* F = DS->Fields()->Fields(I);
        return F->Visible() && nUtil::RemoverAcentos(F->DisplayLabel()).toUpper().contains(Texto) &&
               M->EdFocusedField(F, true);
    };
    for (Integer I = Inicio; I < N; ++I) {
        if (Tentar(I)) {
            return;
        }
    }
    for (Integer I = 0; I < Inicio; ++I) {
        if (Tentar(I)) {
            return;
        }
    }
}

// ---- Configuration ------------------------------------------------------------------------------

void TnFrmCadastro::actCfgCadastroExecute(TObject*) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    std::unique_ptr<TnFrmDlgCfgCadastro> Dlg(rtl::CreateForm<TnFrmDlgCfgCadastro>(nullptr));
    Dlg->SetnDMClientDataSet(M);
    Dlg->SetName(QStringLiteral("cfg") + Name());
    // The user's options are applied again only after OK; the dialog itself is freed by its
    // unique_ptr on each way out.
    if (Dlg->ShowModal() == mrOk && M != nullptr) {
        M->ConfigurarOpcoesUsuario(true);
    }
}

// ---- Bulk maintenance ---------------------------------------------------------------------------

void TnFrmCadastro::actManutExecute(TObject*) {
    auto* M = dynamic_cast<TnDMClientDataSet*>(DM());
    // Maintenance opens a modal form with a grid of its own, so nothing happens from a modal form
    // or from a grid form.
    if (Modal() || M == nullptr || dynamic_cast<TnFrmCadGrid*>(this) != nullptr ||
        dynamic_cast<TnFrmCadGrid*>(M->FForm) != nullptr) {
        return;
    }
    if (!M->PodeManutencaoTela()) {
        throw Exception(MsgManutNaoConfigurada);
    }
    {
        std::unique_ptr<TnFrmDlgManut> Dlg(rtl::CreateForm<TnFrmDlgManut>(nullptr));
        Dlg->SetnDMClientDataSet(M);
        Dlg->SetName(QStringLiteral("manut") + Name());
        if (Dlg->ShowModal() == mrOk) {
            // While the maintenance form is open, neither this form nor its detail forms may free
            // their data modules. The earlier value is put back on the normal path and in the
            // outer catch.
            const bool Podia = FPodeDestruirDM;
            SetPodeDestruirDM(false);
            try {
                // Works on an instance built from the module's class name and the filter chosen in
                // the dialog, not on this form's own module.
                auto Manut = std::make_unique<TnUtilManutDados>(QString::fromLatin1(M->ClassType()->ClassNameChars()),
                                                                Dlg->Filtro());
                TDataSet* Dados = Manut->ClientDataSetManut();
                nFrmCadastro_U::TAjustesCampos A;
                nFrmCadastro_U::TAjustesCampos B;
                nFrmCadastro_U::PrepararCamposManut(Dados, Dlg->ListaManut(), Dlg->nListManut, A, B);
                // The columns again from the definitions; the grid's columns are its own, so they
                // follow the fields' visibility here.
                Manut->Form()->Configurar();
                TDBGridColumns* Colunas = Manut->Form()->nDBGrid->Columns();
                for (Integer I = 0; I < Colunas->Count(); ++I) {
                    if (TField* F = Colunas->Items(I)->Field()) {
                        Colunas->Items(I)->SetVisible(F->Visible());
                    }
                }
                try {
                    Manut->Form()->ShowModal();
                    if (auto* Instancia = dynamic_cast<TnDMClientDataSet*>(Manut->DMManutDados())) {
                        Instancia->SetManutencaoTela(false);
                    }
                } catch (...) {
                    // The instance goes a moment later, under another name; the error keeps its
                    // own message.
                    TnDM* Instancia = Manut->DMManutDados();
                    Instancia->SetName(Instancia->Name() + QStringLiteral("Destruindo") +
                                       QString::number(rtl::GetTickCount()));
                    // Ownership passes to the timer before the rethrow; otherwise unwinding would
                    // delete the instance at once, while the error is still on its way up.
                    TnUtilManutDados* Pendente = Manut.release();
                    QTimer::singleShot(2000, QCoreApplication::instance(), [Pendente] { delete Pendente; });
                    throw;
                }
                // The fields, and the chain of masters starting from them, are reached through
                // Manut, so both steps must come before Manut.reset().
                nFrmCadastro_U::RestaurarCamposManut(Dados, A, B);
                if (TnDM* Mestre = MestreDoTopo(Dados)) {
                    ReabrirFormMestre(Mestre);
                }
                Manut.reset();
            } catch (...) {
                SetPodeDestruirDM(Podia);
                throw;
            }
            SetPodeDestruirDM(Podia);
        }
    }
    // From here on the steps run even if the dialog was cancelled: the open record is dropped, the
    // module reloads, and Abort raises the silent exception, so nothing after this action in its
    // caller goes on.
    if (EmEdicao(ClientDataSet())) {
        ClientDataSet()->Cancel();
    }
    M->Refresh();
    rtl::Abort();
}

// ---- Self test ----------------------------------------------------------------------------------

QString TnFrmCadastro::SelfTest(const TnStringArray& AValores, const TnStringArray& ACampos) {
    QString Resultado = TnFrmVisDataSet::SelfTest(AValores, ACampos);
    TDataSet* DS = ClientDataSet();
    if (DS == nullptr) {
        return Resultado;
    }
    // Going to the last record first makes a client dataset fetch the rows still waiting at its
    // provider; otherwise they could later be counted as inserted.
    actDataSetLast()->Execute();
    const Integer Antes = DS->RecordCount();
    FInsert->Execute();
    if (DS->State() == dsBrowse) {
        return Resultado + QStringLiteral("Action de inserção está desabilitada#OK");
    }
    SetarValores(AValores, ACampos);
    const Integer NIndices = TnDataSetHelper::GetIndexFieldCount(DS);
    // The key gets its value by the first rule that fits: the first auto-incremented index field
    // takes the next code; failing that, the last index field takes the next code if it is an
    // integer with a lookup, or a random value if not.
    TField* Chave = nullptr;
    for (Integer I = 0; I < NIndices && Chave == nullptr; ++I) {
        TField* F = TnDataSetHelper::GetIndexField(DS, I);
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        if (Def != nullptr && Def->AutoIncrementar()) {
            Chave = F;
        }
    }
    if (Chave != nullptr) {
        Chave->SetAsLargeInt(nUtilDB::ProximoCodigoCampo(Chave));
    } else if (NIndices > 0) {
        TField* Ultimo = TnDataSetHelper::GetIndexField(DS, NIndices - 1);
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(Ultimo);
        if (nUtil::EhTipoInteiro(Ultimo->DataType()) && Def != nullptr && Def->FieldLookup() != nullptr) {
            Ultimo->SetAsLargeInt(nUtilDB::ProximoCodigoCampo(Ultimo));
        } else {
            nUtilDB::AutoRandom(Ultimo);
        }
    }
    // Runs after the given values and the key are set, so only required fields that are still
    // empty get a random value.
    for (Integer I = 0; I < DS->FieldCount(); ++I) {
        TField* F = DS->Fields()->Fields(I);
        if (F->Required() && F->IsNull()) {
            nUtilDB::AutoRandom(F);
        }
    }
    FPost->Execute();
    // A refused save can leave the record in edit again, so it is cancelled before counting. Going
    // from 10 to 11 records gives "RecordCount:1#OK"; no gain gives "RecordCount:0" without the
    // mark.
    FCancel->Execute();
    const Integer Diferenca = DS->RecordCount() - Antes;
    Resultado += QStringLiteral("RecordCount:") + QString::number(Diferenca);
    if (Diferenca > 0) {
        Resultado += QStringLiteral("#OK");
    }
    return Resultado;
}
