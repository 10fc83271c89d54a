/*
 * Shows the fields of a record form's dataset in two check lists and turns the user's marks into
 * two ini keys. Configurar adds each accepted field to both lists in one step and keeps its name
 * at the same position in FListaPreenchimento and FListaParada; Campo goes back from a position to
 * the live field through those names. Menu handlers change the marks and Pintar formats the items.
 * On OK, FormCloseQuery compares the lists position by position before the base class continues,
 * and GravarDadosIni stores the marks. Items and names must therefore stay in the same order.
 */
#include "forms/nFrmDlgCfgCadastro_U.h"

#include <QFont>
#include <QListWidget>
#include <QListWidgetItem>

#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "platform/classes/IniFile.h"
#include "platform/db/DataSet.h"
#include "platform/widgets/Menus.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "ui/nPageControl_U.h"
#include "ui/nPopupMenu_U.h"

TARNEX_IMPLEMENT_CLASS(TnFrmDlgCfgCadastro) {
    P.Method("nPageControlChange", &TnFrmDlgCfgCadastro::nPageControlChange);
    P.Method("MarcarTodos1Click", &TnFrmDlgCfgCadastro::MarcarTodos1Click);
    P.Method("DesmarcarTodos1Click", &TnFrmDlgCfgCadastro::DesmarcarTodos1Click);
    P.Method("MarcarSomenteCamposObrigatrios1Click", &TnFrmDlgCfgCadastro::MarcarSomenteCamposObrigatrios1Click);
    P.Method("MarcarTodos2Click", &TnFrmDlgCfgCadastro::MarcarTodos2Click);
    P.Method("DesmarcarTodos2Click", &TnFrmDlgCfgCadastro::DesmarcarTodos2Click);
}

namespace {

// The names of the checked items, each followed by ";".
QString Marcados(TnCheckListBox* ALista, const QStringList& ANomes) {
    QString Texto;
    // The index has to be valid in both the items and ANomes, hence the double bound. With CODIGO,
    // NOME and OBS listed and the first and last checked, the result is "CODIGO;OBS;". With
    // nothing checked it is empty, which GravarDadosIni takes as a key to delete.
    for (Integer I = 0; I < ALista->Items()->Count() && I < ANomes.size(); ++I) {
        if (ALista->Checked(I)) {
            Texto += ANomes.at(I) + u';';
        }
    }
    return Texto;
}

}  // namespace

TnFrmDlgCfgCadastro::TnFrmDlgCfgCadastro(TComponent* AOwner, TnAction* _AAction)
    : TnFrmDlgPageControl(AOwner, _AAction) {
    NomearUnico(QStringLiteral("nFrmDlgCfgCadastro"));
    SetCaption(QString::fromUtf8("Configuração"));
    SetBorderStyle(bsSizeable);
    SetClientWidth(420);
    SetClientHeight(440);

    const auto NovaPagina = [this](const char* ANome, const char* ACaption, const char* AHint) {
        auto* Pagina = new TTabSheet(this);
        Pagina->SetName(QString::fromLatin1(ANome));
        Pagina->SetPageControl(nPageControl);
        // Captions and hints contain accented UTF-8 text, so they cannot go through fromLatin1
        // like the component names: an "á" would come out as two characters.
        Pagina->SetCaption(QString::fromUtf8(ACaption));
        // The hint doubles as the page's help text; nPageControlChange copies it to nLbAjuda.
        Pagina->SetHint(QString::fromUtf8(AHint));
        return Pagina;
    };
    const auto NovaLista = [this](const char* ANome, TTabSheet* APagina) {
        auto* Lista = new TnCheckListBox(this);
        Lista->SetName(QString::fromLatin1(ANome));
        Lista->SetParent(APagina);
        Lista->SetAlign(alClient);
        Lista->SetItemHeight(13);
        return Lista;
    };
    TabPreenchimento = NovaPagina("TabPreenchimento", "&Preenchimento automático de campos",
                                  "Selecione na lista, os campos que deseja manter os dados preenchidos conforme o "
                                  "registro anterior durante as inclusões");
    nListPreenchimento = NovaLista("nListPreenchimento", TabPreenchimento);
    TabParada = NovaPagina("TabParada", "&Desabilitar acesso aos campos",
                           "Selecione na lista, os campos que NÃO deseja que o cursor acesse durante a digitação de "
                           "novos registros");
    nListParada = NovaLista("nListParada", TabParada);
    // Connected after both pages exist, so adding them does not run the handler.
    nPageControl->OnChange = MakeEvent(this, &TnFrmDlgCfgCadastro::nPageControlChange);

    const auto NovoItem = [this](TnPopupMenu* AMenu, const char* ANome, const char* ACaption,
                                 void (TnFrmDlgCfgCadastro::*AClick)(TObject*)) {
        auto* Item = new TMenuItem(this);
        Item->SetName(QString::fromLatin1(ANome));
        Item->SetCaption(QString::fromUtf8(ACaption));
        // The separator passes nullptr here and is left without a click handler.
        if (AClick != nullptr) {
            Item->OnClick = MakeEvent(this, AClick);
        }
        AMenu->Items()->Add(Item);
        return Item;
    };
    nPopupMenuPreenchimento = new TnPopupMenu(this);
    nPopupMenuPreenchimento->SetName(QStringLiteral("nPopupMenuPreenchimento"));
    MarcarTodos1 = NovoItem(nPopupMenuPreenchimento, "MarcarTodos1", "Marcar Todos", &TnFrmDlgCfgCadastro::MarcarTodos1Click);
    DesmarcarTodos1 = NovoItem(nPopupMenuPreenchimento, "DesmarcarTodos1", "Desmarcar Todos",
                               &TnFrmDlgCfgCadastro::DesmarcarTodos1Click);
    NovoItem(nPopupMenuPreenchimento, "N1", "-", nullptr);
    MarcarSomenteCamposObrigatrios1 =
        NovoItem(nPopupMenuPreenchimento, "MarcarSomenteCamposObrigatrios1", "Marcar Somente Campos Obrigatórios",
                 &TnFrmDlgCfgCadastro::MarcarSomenteCamposObrigatrios1Click);
    nPopupMenuParada = new TnPopupMenu(this);
    nPopupMenuParada->SetName(QStringLiteral("nPopupMenuParada"));
    MarcarTodos2 = NovoItem(nPopupMenuParada, "MarcarTodos2", "Marcar Todos", &TnFrmDlgCfgCadastro::MarcarTodos2Click);
    DesmarcarTodos2 = NovoItem(nPopupMenuParada, "DesmarcarTodos2", "Desmarcar Todos",
                               &TnFrmDlgCfgCadastro::DesmarcarTodos2Click);
}

bool TnFrmDlgCfgCadastro::EhControleImagem(TnFieldDefinicao* ADefinicao, TField* AField) {
    // The null tests come first because the calls after them dereference both pointers. A blob
    // whose control type is not ntcImage gives false and so stays in the lists.
    return ADefinicao != nullptr && AField != nullptr &&
           (AField->DataType() == ftBlob || AField->DataType() == ftGraphic) &&
           ADefinicao->TipoControle() == ntcImage;
}

void TnFrmDlgCfgCadastro::Configurar() {
    TnDMClientDataSet* DM = nDMClientDataSet();
    // The module pointer itself is remembered, not just a flag: the same module again returns here
    // with the marks untouched, while a different one refills everything.
    if (DM == nullptr || FConfigurado == DM) {
        return;
    }
    FConfigurado = DM;
    TnClientDataSet* CDS = DM->nClientDataSet;
    SetCaption(QString::fromUtf8("Configuração: ") + TnDataSetHelper::GetCaption(CDS));
    // The updates are bracketed so that clearing and refilling count as one change; each
    // BeginUpdate needs its EndUpdate below.
    nListPreenchimento->Items()->BeginUpdate();
    nListParada->Items()->BeginUpdate();
    nListPreenchimento->Items()->Clear();
    nListParada->Items()->Clear();
    // The names are emptied together with the items. Leftover names would shift the positions and
    // make Campo return the wrong field.
    FListaPreenchimento.clear();
    FListaParada.clear();
    for (Integer I = 0; I < CDS->FieldCount(); ++I) {
        TField* F = CDS->Fields()->Fields(I);
        TnFieldDefinicao* Def = nClientDataSet_U::DefinicaoDe(F);
        // The skip happens before anything is added, so a rejected field leaves no gap: if the
        // second of three fields is a lookup, the third gets position 1 in both lists and in both
        // name lists.
        if (F->Lookup() || !F->Visible() || EhControleImagem(Def, F)) {
            continue;
        }
        const Integer P1 = nListPreenchimento->Items()->Add(F->DisplayLabel());
        const Integer P2 = nListParada->Items()->Add(F->DisplayLabel());
        FListaPreenchimento << F->FieldName();
        FListaParada << F->FieldName();
        // A field without a definition is still listed, but no mark is set for it here.
        if (Def != nullptr) {
            nListPreenchimento->SetChecked(P1, Def->CopiarValor());
            // The second list marks the fields the cursor skips, the opposite of TabStop: a field
            // with TabStop false appears checked.
            nListParada->SetChecked(P2, !Def->TabStop());
        }
    }
    nListPreenchimento->Items()->EndUpdate();
    nListParada->Items()->EndUpdate();
    // Colours and weights belong to the individual items, so they are applied again once the new
    // items are in place.
    nListPreenchimentoDrawItem();
    nListParadaDrawItem();
}

// Looks the field up by name on each call instead of keeping field pointers from Configurar.
// Returns null without a module, for a position outside ANomes or for a name the dataset does not
// find, so callers test the result.
TField* TnFrmDlgCfgCadastro::Campo(const QStringList& ANomes, Integer Index) const {
    TnDMClientDataSet* DM = nDMClientDataSet();
    if (DM == nullptr || Index < 0 || Index >= ANomes.size()) {
        return nullptr;
    }
    return DM->nClientDataSet->FindField(ANomes.at(Index));
}

void TnFrmDlgCfgCadastro::FormCloseQuery(TObject* Sender, bool& CanClose) {
    if (ModalResult() == mrOk) {
        QStringList Linhas;
        // One index addresses both lists below, so the shorter count is the limit.
        const Integer N = std::min<Integer>(nListParada->Items()->Count(), nListPreenchimento->Items()->Count());
        const auto Obrigatorio = [this](Integer I) {
            TField* F = Campo(FListaParada, I);
            // A field that can no longer be found counts as not required and is not reported.
            return F != nullptr && F->Required();
        };
        for (Integer I = 0; I < N; ++I) {
            TField* F = Campo(FListaParada, I);
            TnFieldDefinicao* Def = F != nullptr ? nClientDataSet_U::DefinicaoDe(F) : nullptr;
            // A field is reported when it is required, not auto-incremented, not copied from the
            // previous record and skipped by the cursor, since the user would then have no way to
            // fill it. A missing definition counts as not auto-incremented. For example, a
            // required NOME unchecked in the first list and checked in the second is reported;
            // checking the first or unchecking the second clears it.
            if (Obrigatorio(I) && (Def == nullptr || !Def->AutoIncrementar()) && !nListPreenchimento->Checked(I) &&
                nListParada->Checked(I)) {
                Linhas << QStringLiteral(" - ") + nListParada->Items()->Strings(I);
            }
        }
        if (!Linhas.isEmpty()) {
            const QString Texto = QStringLiteral("Campos com configuração errada:\r\n") + Linhas.join(QStringLiteral("\r\n")) +
                                  QStringLiteral("\r\n\r\nCampos obrigatórios devem estar com preenchimento automático "
                                                 "ou com acesso.\r\n\r\nArrumar automaticamente?");
            // Answer 0 is the first button, "Sim". Any other answer leaves the marks as they are
            // and closing still goes on.
            if (nDialogs::nMessageDlg(Texto, mtError, {QStringLiteral("Sim"), QStringLiteral("Não")}, 0) == 0) {
                for (Integer I = 0; I < N; ++I) {
                    if (Obrigatorio(I) && !nListPreenchimento->Checked(I)) {
                        // The repair gives the cursor access again; it does not switch on the
                        // copying of the previous value.
                        nListParada->SetChecked(I, false);
                    }
                }
            }
        }
    }
    // The base class comes last, so whatever it does on closing sees the corrected marks. It also
    // runs when the dialog was not accepted.
    TnFrmDlgPageControl::FormCloseQuery(Sender, CanClose);
}

void TnFrmDlgCfgCadastro::GravarDadosIni(TCustomIniFile& Ini, const QString& Secao, bool& Apagar) {
    TnFrmDlgPageControl::GravarDadosIni(Ini, Secao, Apagar);
    // Both texts are built before the loop, so the two keys go through the same write-or-delete
    // rule.
    const std::pair<const char*, QString> Chaves[] = {
        {"CopiarValor", Marcados(nListPreenchimento, FListaPreenchimento)},
        {"TabStop", Marcados(nListParada, FListaParada)},
    };
    for (const auto& [Chave, Valor] : Chaves) {
        // Deleting the key keeps marks saved earlier from surviving after the user clears the
        // list. Apagar turns false as soon as one key has content: with nothing in the first list
        // and OBS in the second, "CopiarValor" is deleted, "TabStop" becomes "OBS;" and Apagar
        // ends false.
        if (Valor.isEmpty()) {
            Ini.DeleteKey(Secao, QString::fromLatin1(Chave));
        } else {
            Ini.WriteString(Secao, QString::fromLatin1(Chave), Valor);
            Apagar = false;
        }
    }
}

void TnFrmDlgCfgCadastro::nPageControlChange(TObject*) {
    TTabSheet* Pagina = nPageControl->ActivePage();
    // Without an active page the help text is emptied rather than left over from the previous
    // page.
    nLbAjuda->SetCaption(Pagina != nullptr ? Pagina->Hint() : QString());
}

void TnFrmDlgCfgCadastro::Marcar(TnCheckListBox* ALista, bool AValor) {
    for (Integer I = 0; I < ALista->Items()->Count(); ++I) {
        ALista->SetChecked(I, AValor);
    }
}

void TnFrmDlgCfgCadastro::MarcarTodos1Click(TObject*) {
    Marcar(nListPreenchimento, true);
}

void TnFrmDlgCfgCadastro::DesmarcarTodos1Click(TObject*) {
    Marcar(nListPreenchimento, false);
}

void TnFrmDlgCfgCadastro::MarcarTodos2Click(TObject*) {
    Marcar(nListParada, true);
}

void TnFrmDlgCfgCadastro::DesmarcarTodos2Click(TObject*) {
    Marcar(nListParada, false);
}

void TnFrmDlgCfgCadastro::MarcarSomenteCamposObrigatrios1Click(TObject*) {
    for (Integer I = 0; I < nListPreenchimento->Items()->Count(); ++I) {
        if (TField* F = Campo(FListaPreenchimento, I)) {
            // The existing mark is overwritten, so an optional field that was checked loses its
            // mark.
            nListPreenchimento->SetChecked(I, F->Required());
        }
    }
}

void TnFrmDlgCfgCadastro::Pintar(TnCheckListBox* ALista, const QStringList& ANomes) {
    TnDMClientDataSet* DM = nDMClientDataSet();
    if (DM == nullptr) {
        return;
    }
    QStringList Indices;
    for (Integer K = 0; K < TnDataSetHelper::GetIndexFieldCount(DM->nClientDataSet); ++K) {
        // Index field names are upper-cased here and the item names at the comparison below, so
        // differing case does not hide a match.
        Indices << TnDataSetHelper::GetIndexField(DM->nClientDataSet, K)->FieldName().toUpper();
    }
    QListWidget* L = ALista->ListWidget();
    for (Integer I = 0; I < L->count() && I < ANomes.size(); ++I) {
        QListWidgetItem* It = L->item(I);
        TField* F = Campo(ANomes, I);
        // Black is set explicitly, so an item painted red earlier goes back to normal. Colour and
        // weight are independent: a required index field is both red and bold.
        It->setForeground(Indices.contains(ANomes.at(I).toUpper()) ? QColor(255, 0, 0) : QColor(Qt::black));
        QFont Fonte = It->font();
        // A field Campo cannot find is shown in normal weight.
        Fonte.setBold(F != nullptr && F->Required());
        It->setFont(Fonte);
    }
}

void TnFrmDlgCfgCadastro::nListPreenchimentoDrawItem() {
    Pintar(nListPreenchimento, FListaPreenchimento);
}

void TnFrmDlgCfgCadastro::nListParadaDrawItem() {
    Pintar(nListParada, FListaParada);
}

QColor TnFrmDlgCfgCadastro::CorItem(TnCheckListBox* ALista, Integer Index) const {
    // Index must be an existing row: QListWidget::item returns null for any other, and the result
    // is used directly.
    return ALista->ListWidget()->item(Index)->foreground().color();
}

bool TnFrmDlgCfgCadastro::NegritoItem(TnCheckListBox* ALista, Integer Index) const {
    return ALista->ListWidget()->item(Index)->font().bold();
}
