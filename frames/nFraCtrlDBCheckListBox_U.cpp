/*
 * Shows a check list over a text field and keeps its captions and FValores, the list of stored
 * values, in step by index. Loaded text enters through SetFrameText, which unchecks everything and
 * then checks the parts it can match; GetFrameText rebuilds the text from the checks when the
 * record is updated. In lookup mode, PrepararConsulta filters a browse form, and OkConsulta turns
 * its marked rows into captions and sends them through SetFrameText as well. The form and the
 * fields mapped from it are cached until Notification reports the form's removal. Alinhar sizes
 * the list by its items, so it has to run after they change.
 */
#include "frames/nFraCtrlDBCheckListBox_U.h"

#include <QListWidget>
#include <algorithm>

#include "core/nUtil/LiteraisSQL.h"
#include "core/nUtil/Textos.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nDataSetHelper_U.h"
#include "data/datasets/nUtilVariants.h"
#include "forms/nFrmConGrid_U.h"
#include "forms/nFrmConsulta_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraCtrlDBMemoAnnotation_U.h"
#include "frames/nFraListaItens.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Fields.h"
#include "platform/widgets/Menus.h"
#include "ui/nButton_U.h"
#include "ui/nCheckListBox_U.h"
#include "ui/nDBScrollBox_U.h"

TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBCheckListBox) {}
TARNEX_IMPLEMENT_CLASS(TnFraCtrlDBCheckListBoxHorizontal) {}

namespace {
// The caption is also how the placeholder is recognised: the click handler and RemoverSelecione
// search the items for this exact text.
const QString Selecione = QStringLiteral("Selecione ...");
}  // namespace

// ---- TnFraCtrlDBCheckListBox -------------------------------------------------------------------

TnFraCtrlDBCheckListBox::TnFraCtrlDBCheckListBox(TComponent* AOwner)
    : TnFraCtrlDBScrollBox(AOwner), FValores(std::make_unique<TStringList>()) {
    SetBounds(Left(), Top(), 359, 117);
    // The box only carries the binding and the load and save events.
    nDBScrollBox->SetBounds(-10, -10, 1, 1);
    nDBScrollBox->SetColor(clBtnFace);
    nDBScrollBox->SetTabOrder(2);
    nCheckListBox = new TnCheckListBox(this);
    nCheckListBox->SetName(QStringLiteral("nCheckListBox"));
    nCheckListBox->SetParent(this);
    nCheckListBox->SetBounds(64, 0, 233, 107);
    nCheckListBox->SetItemHeight(13);
    nCheckListBox->SetTabStop(true);
    nCheckListBox->SetTabOrder(0);
    // The cast gives MakeEvent an object pointer of the base class that the inherited key handlers
    // belong to.
    nCheckListBox->OnKeyPress =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBCheckListBox::ControlKeyPress);
    nCheckListBox->OnKeyDown =
        MakeEvent(static_cast<TnFraControle*>(this), &TnFraCtrlDBCheckListBox::ControlKeyDown);
    nCheckListBox->OnClickCheck = MakeEvent(this, &TnFraCtrlDBCheckListBox::nCheckListBoxClickCheck);
    if (dynamic_cast<InBalloonControle*>(AOwner) != nullptr) {
        nCheckListBox->OnClick = [this](TObject*) { RenovarBalloon(); };
    }
    // The first two also run the click handler, with the menu item as sender.
    const auto Avisar = [this](TMenuItem* const& Item) {
        if (FnCheckListBoxClickCheck) {
            FnCheckListBoxClickCheck(Item);
        }
    };
    // The lambdas capture this and read MarcarTodos1 and DesmarcarTodos1 only when a menu item is
    // chosen. By then the assignments below have filled them; captured by value here, they would
    // still be null.
    const TMenuMarcacao Menu = CriarMenuMarcacao(
        nCheckListBox,
        [this, Avisar] {
            CheckAll();
            Avisar(MarcarTodos1);
        },
        [this, Avisar] {
            Clear();
            Avisar(DesmarcarTodos1);
        },
        [this] { InverterSelecao(); });
    PopupMenu = Menu.Menu;
    MarcarTodos1 = Menu.MarcarTodos;
    DesmarcarTodos1 = Menu.DesmarcarTodos;
    InverterSeleo1 = Menu.Inverter;
    nBtnLookup = new TnButton(this);
    nBtnLookup->SetName(QStringLiteral("nBtnLookup"));
    nBtnLookup->SetParent(this);
    nBtnLookup->SetBounds(324, 1, 19, 19);
    nBtnLookup->SetCaption(QStringLiteral("..."));
    nBtnLookup->Font()->SetStyle(TFontStyles{fsBold});
    nBtnLookup->SetTabOrder(3);
    nBtnLookup->SetTabStop(false);
    nBtnLookup->SetVisible(false);
    nBtnLookup->OnClick = MakeEvent(this, &TnFraCtrlDBCheckListBox::nBtnLookupClick);
    ControlOnKeyDown = MakeEvent(this, &TnFraCtrlDBCheckListBox::TeclaAbrirLookup);
    // This is the upper limit that FrameResize applies to the list's width, 233 until Alinhar
    // measures the items.
    SetInicialWidth(nCheckListBox->Width());
}

TnFraCtrlDBCheckListBox::~TnFraCtrlDBCheckListBox() {
    // Lets go of the browse form through the same helper PegarConsulta takes it with, passing null
    // as the new form.
    nFraMemoAnnotation::TrocarConsulta(this, FConsulta, nullptr);
}

TWinControl* TnFraCtrlDBCheckListBox::GetControl() const {
    return nCheckListBox;
}

void TnFraCtrlDBCheckListBox::Configurar() {
    TnFraCtrlDBScrollBox::Configurar();
    // Going through AddValorNomes removes a placeholder before the first real item and puts
    // caption and value at the same index.
    nFraItens::CarregarNomesValores(FieldDefinicaoValido()->NomesValores(),
                                    [this](const QString& Valor, const QString& Nome) { AddValorNomes(Valor, Nome); });
    nBtnLookup->SetVisible(EhLookupMultiSelecao());
    // The record was loaded before the items existed.
    TField* Campo = Field();
    if (Campo != nullptr && Campo->DataSet() != nullptr && Campo->DataSet()->Active()) {
        nDBScrollBox->LoadMemo();
    }
}

void TnFraCtrlDBCheckListBox::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBScrollBox::Alinhar(ALabelWidth);
    // The count is taken before the placeholder is added, so an empty list gets the small fixed
    // size. On a later layout the placeholder counts as one item and the other branch applies.
    const Integer Itens = nCheckListBox->Items()->Count();
    if (Itens == 0) {
        SetHeight(24);
        nCheckListBox->SetBounds(nCheckListBox->Left(), nCheckListBox->Top(), 65, 21);
        AdicionarSelecione();
    } else {
        SetInicialWidth(nFraItens::LarguraMaiorItem(nCheckListBox, nCheckListBox->Items()) + 25);
        // With rows of 13, 4 items give a list 61 high and a client height of 64. 40 items are
        // capped at 15 rows, 204 high, and the rest are reached by scrolling.
        nCheckListBox->SetBounds(nCheckListBox->Left(), nCheckListBox->Top(), InicialWidth(),
                                 nCheckListBox->ItemHeight() * std::min<Integer>(Itens, 15) + 9);
        SetClientHeight(nCheckListBox->Height() + 3);
    }
    if (EhLookupMultiSelecao()) {
        nBtnLookup->SetLeft(nCheckListBox->Left() + nCheckListBox->Width());
    }
}

void TnFraCtrlDBCheckListBox::FrameResize() {
    // The constructor's first SetBounds runs before the list is created, so a resize at that
    // moment finds a null pointer. nBtnLookup is tested below for the same reason.
    if (nCheckListBox == nullptr) {
        return;
    }
    const Integer R = nBtnClique->Visible() ? nBtnClique->Width() : 0;
    // With an initial width of 233, Left 64 and no nBtnClique, a client width of 359 leaves the
    // list at 233 and one of 200 cuts it to 136. One of 50 would give -14, which is raised to 0.
    nCheckListBox->SetWidth(std::max<Integer>(
        0, std::min<Integer>(InicialWidth(), ClientWidth() - nCheckListBox->Left() - R)));
    if (nBtnClique->Visible()) {
        nBtnClique->SetLeft(nCheckListBox->Left() + nCheckListBox->Width());
    }
    if (nBtnLookup != nullptr && nBtnLookup->Visible()) {
        nBtnLookup->SetLeft(nCheckListBox->Left() + nCheckListBox->Width());
    }
}

// Changes the checks without calling DoChange. Callers that stand for an edit add that call
// themselves; SetUnChecked leaves it out.
void TnFraCtrlDBCheckListBox::Marcar(bool Valor) {
    nFraItens::MarcarTodos(nCheckListBox, Valor);
}

void TnFraCtrlDBCheckListBox::Clear() {
    Marcar(false);
    DoChange(this);
}

void TnFraCtrlDBCheckListBox::CheckAll() {
    Marcar(true);
    DoChange(this);
}

void TnFraCtrlDBCheckListBox::InverterSelecao() {
    nFraItens::InverterTodos(nCheckListBox);
    DoChange(this);
}

void TnFraCtrlDBCheckListBox::SelectAll() {
    nCheckListBox->ListWidget()->selectAll();
}

void TnFraCtrlDBCheckListBox::AddValorNomes(const QString& AValor, const QString& ANome) {
    // The placeholder has to go before the new pair is appended, so that it never stands beside
    // real items and its value leaves FValores too.
    RemoverSelecione();
    nFraItens::AdicionarValorNome(nCheckListBox->Items(), FValores.get(), AValor, ANome);
}

void TnFraCtrlDBCheckListBox::ClearItems() {
    // Both lists are emptied together because they are read by the same index.
    nCheckListBox->Items()->Clear();
    FValores->Clear();
}

void TnFraCtrlDBCheckListBox::SetValores(TStrings* Value) {
    // Replaces the values only. The caller has to supply them in the order of the captions already
    // in the list, one for each.
    FValores->Assign(Value);
}

QString TnFraCtrlDBCheckListBox::ValorItemSelecionado() const {
    const Integer Indice = nCheckListBox->ItemIndex();
    // No selected row (-1), or a row beyond the end of FValores, gives a null string.
    return Indice >= 0 && Indice < FValores->Count() ? FValores->Strings(Indice) : QString();
}

QString TnFraCtrlDBCheckListBox::GetFrameText() const {
    // The last argument picks which items are joined. With values 1, 2 and 3 and the first and
    // third checked, this gives "1;3" and UnChecked gives "2".
    return nFraItens::JuntarValores(nCheckListBox, FValores.get(), true);
}

QString TnFraCtrlDBCheckListBox::UnChecked() const {
    return nFraItens::JuntarValores(nCheckListBox, FValores.get(), false);
}

void TnFraCtrlDBCheckListBox::SetFrameText(const QString& Value) {
    Clear();
    bool Adicionou = false;
    std::function<Integer(const QString&)> Procurar;
    if (EhLookupMultiSelecao()) {
        // Serves as the fallback for a part that no item matches: it adds the record with that key
        // and returns its index, or -1 to leave the part out. Outside lookup mode Procurar stays
        // empty. Adicionou is captured by reference, so the function must not outlive this call.
        Procurar = [this, &Adicionou](const QString& Parte) {
            const Integer I = AdicionarItemLookup(Parte);
            Adicionou = Adicionou || I >= 0;
            return I;
        };
    }
    nFraItens::MarcarPartes(nCheckListBox, FValores.get(), Value, true, Procurar);
    if (Adicionou) {
        // New items change the height and width. The label width is not kept here, so it is worked
        // back from the list's position: a Left of 64 gives 56.
        Alinhar(nCheckListBox->Left() - 8);
    }
}

void TnFraCtrlDBCheckListBox::SetUnChecked(const QString& Value) {
    // Starts from everything checked and then unchecks the listed parts: with items 1, 2 and 3,
    // "2" leaves 1 and 3 checked. No fallback is passed, so an unknown part adds no item.
    Marcar(true);
    nFraItens::MarcarPartes(nCheckListBox, FValores.get(), Value, false);
}

void TnFraCtrlDBCheckListBox::nCheckListBoxClickCheck(TObject* Sender) {
    // The clicked row and its new state are read first, because DoChange can put the record in
    // edit, which reloads the list from the old field text.
    const Integer I = nCheckListBox->ItemIndex();
    const bool Marcado = I >= 0 && nCheckListBox->Checked(I);
    if (EhLookupMultiSelecao()) {
        // The placeholder opens the lookup and stays unchecked (a click on its box may leave
        // the current item unset).
        const Integer P = nCheckListBox->Items()->IndexOf(Selecione);
        if (P >= 0 && nCheckListBox->Checked(P)) {
            // Returning before DoChange means that opening the lookup and cancelling it does not
            // mark the record.
            nCheckListBox->SetChecked(P, false);
            nBtnLookupClick(Sender);
            return;
        }
    }
    DoChange(Sender);
    // Puts back the click that the reload may have undone. The index is tested again because the
    // list may have changed meanwhile.
    if (I >= 0 && I < nCheckListBox->Items()->Count()) {
        nCheckListBox->SetChecked(I, Marcado);
    }
    // The handler runs with the click restored but before the field is written, so checks it
    // changes itself are stored too.
    if (FnCheckListBoxClickCheck) {
        FnCheckListBoxClickCheck(Sender);
    }
    if (TField* Campo = Field(); Campo != nullptr && Campo->DataSet() != nullptr) {
        Campo->DataSet()->UpdateRecord();
    }
}

// ---- Lookup multi-selection --------------------------------------------------------------------

bool TnFraCtrlDBCheckListBox::EhLookupMultiSelecao() const {
    TnFieldDefinicao* Def = FieldDefinicao();
    // A missing definition counts as not being in lookup mode, since layout and item changes ask
    // this even on a frame without one.
    return Def != nullptr && Def->FieldLookup() != nullptr && Def->LinkLookupMultiSelecao();
}

void TnFraCtrlDBCheckListBox::AdicionarSelecione() {
    if (EhLookupMultiSelecao()) {
        nFraItens::AdicionarValorNome(nCheckListBox->Items(), FValores.get(), QStringLiteral("0"), Selecione);
    }
}

void TnFraCtrlDBCheckListBox::RemoverSelecione() {
    TStrings* Itens = nCheckListBox->Items();
    if (Itens->Count() == 0 || !EhLookupMultiSelecao()) {
        return;
    }
    const Integer I = Itens->IndexOf(Selecione);
    if (I < 0) {
        return;
    }
    Itens->Delete(I);
    // Removing the same index from both lists keeps later captions on their own values. The test
    // covers an FValores that SetValores left shorter than the items.
    if (I < FValores->Count()) {
        FValores->Delete(I);
    }
}

void TnFraCtrlDBCheckListBox::Notification(TComponent* AComponent, TOperation Operation) {
    TnFraCtrlDBScrollBox::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FConsulta) {
        FConsulta = nullptr;
        // The mapped lookup fields belong to the form's dataset and would dangle once it is gone.
        // Clearing the flag makes CheckMapField resolve both field lists again, against the form
        // that PegarConsulta creates next.
        FMapeado = false;
        FLookupKeyFields.clear();
    }
}

TnFrmConsulta* TnFraCtrlDBCheckListBox::PegarConsulta() {
    if (FConsulta == nullptr) {
        // A module that is missing, or is of another type, leaves M null and ends in the same
        // exception as a form of the wrong type. FConsulta is still null then, so the next call
        // tries again.
        auto* M = dynamic_cast<TnDMClientDataSet*>(
            nUtilForm::CriarDMSufixo(QStringLiteral("T") + FieldDefinicaoValido()->LinkLookupDataSetNome()));
        auto* C = M != nullptr ? dynamic_cast<TnFrmConsulta*>(M->CriarForm()) : nullptr;
        if (C == nullptr) {
            throw EnFraControle(this, QStringLiteral("falta a FConsultaClass"));
        }
        nFraMemoAnnotation::TrocarConsulta(this, FConsulta, C);
    }
    return FConsulta;
}

void TnFraCtrlDBCheckListBox::CheckMapField() {
    if (FMapeado) {
        return;
    }
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    TDataSet* Lookup = PegarConsulta()->ClientDataSet();
    // FMapeado is set only at the end. If a name is not found and FieldByName raises, the next
    // call starts over, and clearing here keeps the names already resolved from being added twice.
    FLookupKeyFields.clear();
    FKeyFields.clear();
    for (const QString& N : nFraMemoAnnotation::Nomes(Def->LinkLookupKeyFields())) {
        FLookupKeyFields.push_back(Lookup->FieldByName(N));
    }
    // These fields come from the record's own dataset and pair with FLookupKeyFields by position,
    // so both definitions must name their keys in the same order.
    for (const QString& N : nFraMemoAnnotation::Nomes(Def->LinkKeyFields())) {
        FKeyFields.push_back(FieldValido()->DataSet()->FieldByName(N));
    }
    FMapeado = true;
}

void TnFraCtrlDBCheckListBox::PrepararConsulta() {
    CheckMapField();
    TnFrmConsulta* C = PegarConsulta();
    const bool Demanda = nFraMemoAnnotation::PorDemanda(C);
    // A form that loads on demand is filtered in its SQL, where a field name may need its table
    // alias; otherwise the plain field name is used and no command text is read.
    const QString SQL = Demanda ? TnDataSetHelper::GetCommandText(C->ClientDataSet()) : QString();
    const QStringList Nomes = nFraMemoAnnotation::Nomes(FieldDefinicaoValido()->LinkLookupKeyFields());
    QString Filtro;
    const std::size_t N = std::min(FKeyFields.size(), FLookupKeyFields.size());
    // The last key is left out because it is the one the user picks. With keys Empresa and Codigo
    // and a record of Empresa 3, the filter is "(Empresa = 3)"; a single key gives none. Writing I
    // + 1 < N also keeps the unsigned count from wrapping when N is 0.
    for (std::size_t I = 0; I + 1 < N; ++I) {
        TField* K = FKeyFields[I];
        // An empty leading key adds no condition, so the form shows records for every value of it.
        if (K->IsNull()) {
            continue;
        }
        const QString Nome = Nomes.value(static_cast<qsizetype>(I));
        nUtil::ConcatenarComSeparador(Filtro,
                                      u'(' + (Demanda ? nUtil::PegarCampoComAlias(Nome, SQL) : Nome) +
                                          QStringLiteral(" = ") + nUtil::CampoParaFiltro(K, QString(), false) + u')',
                                      QStringLiteral(" and "));
    }
    if (DepoisCriarFiltro) {
        DepoisCriarFiltro(this, Filtro);
    }
    C->SetarFiltroPadrao(Filtro, true);
}

void TnFraCtrlDBCheckListBox::nBtnLookupClick(TObject*) {
    if (nCheckListBox->CanFocus()) {
        nCheckListBox->SetFocus();
    }
    PrepararConsulta();
    TnFrmConsulta* C = PegarConsulta();
    const bool Multi = FieldDefinicaoValido()->LinkLookupMultiSelecao();
    // The form outlives this call, so its own selection mode is remembered and given back
    // afterwards.
    const bool Antes = C->GetMultiSelecao();
    if (Antes != Multi) {
        C->SetMultiSelecao(Multi);
    }
    {
        // The destructor runs at the end of the block, after OkConsulta has read the marked rows,
        // and also when ShowModal or OkConsulta throws. FConsulta is tested again because the form
        // may be destroyed while it is open. Exceptions are swallowed because one leaving a
        // destructor would end the program.
        struct TVolta {
            TnFraCtrlDBCheckListBox* Fra;
            bool Antes;
            ~TVolta() {
                if (Fra->FConsulta != nullptr && Fra->FConsulta->GetMultiSelecao() != Antes) {
                    try {
                        Fra->FConsulta->SetMultiSelecao(Antes);
                    } catch (...) {
                    }
                }
            }
        } Volta{this, Antes};
        const bool Ok = C->ShowModal() == mrOk;
        OkConsulta(Ok);
    }
    if (TCustomForm* F = rtl::GetParentForm(this)) {
        if (F->OnActivate) {
            F->OnActivate(F);
        }
    }
}

void TnFraCtrlDBCheckListBox::OkConsulta(bool _AOk) {
    // Declared before the early return, so the form goes back to its defaults on cancel, on
    // success and on an exception alike.
    struct TPadrao {
        TnFraCtrlDBCheckListBox* Fra;
        ~TPadrao() {
            if (Fra->FConsulta != nullptr) {
                Fra->FConsulta->RetornarAoPadrao();
            }
        }
    } Padrao{this};
    if (!_AOk) {
        return;
    }
    TDataSet* Lookup = PegarConsulta()->ClientDataSet();
    {
        const bool Filtrado = Lookup->Filtered();
        // The filter is lifted because SetFrameText below may have to look up stored keys whose
        // records it hides. The inner block puts it back before the final layout.
        Lookup->SetFiltered(false);
        struct TFiltro {
            TDataSet* D;
            bool Antes;
            ~TFiltro() {
                try {
                    D->SetFiltered(Antes);
                } catch (...) {
                }
            }
        } Volta{Lookup, Filtrado};
        const QString T = PegarSelecionadosConsulta();
        if (!T.trimmed().isEmpty()) {
            // SetFrameText starts by unchecking everything, so the current text goes in front to
            // keep earlier choices. With "1_25" checked and "Bia | RJ" picked, it receives
            // "1_25;Bia | RJ", a mix that works because parts match captions as well as values.
            SetFrameText(nUtil::ConcatenarSeNaoVazio(QString(), GetFrameText(), QStringLiteral(";")) + T);
            if (TField* Campo = Field(); Campo != nullptr && Campo->DataSet() != nullptr) {
                Campo->DataSet()->UpdateRecord();
            }
            // The lookup field shows the new text where the dataset lets it be written (a
            // calculated lookup refuses outside its calculation).
            try {
                FieldDefinicaoValido()->FieldLookup()->SetAsString(GetFrameText());
            } catch (const Exception&) {
            }
        }
    }
    Alinhar(nCheckListBox->Left() - 8);
}

QString TnFraCtrlDBCheckListBox::NomesChave() const {
    // The field's own key names win over the definition's. Their order decides how the stored key
    // is joined, and AdicionarItemLookup later splits it by the order of LinkLookupKeyFields, so
    // the two must agree.
    const QString KeyFields = FieldValido()->KeyFields();
    return KeyFields.isEmpty() ? FieldDefinicaoValido()->LinkLookupKeyFields() : KeyFields;
}

QString TnFraCtrlDBCheckListBox::PegarSelecionadosConsulta() {
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // Reading several marked rows needs the grid form, so any other browse form is refused here.
    auto* Grade = dynamic_cast<TnFrmConGrid*>(PegarConsulta());
    if (Grade == nullptr) {
        throw EnFraControle(this, QStringLiteral("falta a FConsultaClass"));
    }
    const QStringList Resultado = nFraMemoAnnotation::Nomes(Def->LinkLookupResultField());
    const QStringList Chaves = nFraMemoAnnotation::Nomes(NomesChave());
    // One list per marked row (the current one when none is): the result values, then the keys.
    const QList<QVariantList> Linhas =
        Grade->MultiSelecaoRegistros((Resultado + Chaves).join(u';'), nullptr);
    QString Texto;
    for (const QVariantList& Linha : Linhas) {
        // With two result fields and two keys, a row of Ana, SP, 1, 25 splits after the second
        // value: the caption becomes "Ana | SP" and the key "1_25".
        const QVariantList Valores = Linha.mid(0, Resultado.size());
        QStringList Chave;
        for (const QVariant& V : Linha.mid(Resultado.size())) {
            Chave << rtl::VarToStr(V);
        }
        const QString Caption =
            FormatarResultadoLookup(Valores.size() == 1 ? Valores.first() : QVariant(Valores));
        // A caption already in the list adds no second item, but it still joins the text and so is
        // checked.
        if (nCheckListBox->Items()->IndexOf(Caption) < 0) {
            AddValorNomes(Chave.join(u'_'), Caption);
        }
        nUtil::ConcatenarComSeparador(Texto, Caption, QStringLiteral(";"), true);
    }
    return Texto;
}

QString TnFraCtrlDBCheckListBox::FormatarResultadoLookup(const QVariant& AValores) const {
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    // Only a list of values reaches the handler; a single result field arrives as a plain value
    // and is turned into text below. The const_cast is needed because the handler takes a
    // non-const frame.
    if (Def->onFormatLookupResult && AValores.typeId() == QMetaType::QVariantList) {
        return Def->onFormatLookupResult(const_cast<TnFraCtrlDBCheckListBox*>(this), AValores);
    }
    return nUtilVariants::VarToStrSeparado(AValores, QStringLiteral(" | "));
}

Integer TnFraCtrlDBCheckListBox::AdicionarItemLookup(const QString& K) {
    TnFieldDefinicao* Def = FieldDefinicaoValido();
    TDataSet* Lookup = PegarConsulta()->ClientDataSet();
    CheckMapField();
    QVariantList Partes;
    const QStringList Textos = K.split(u'_');
    for (qsizetype I = 0; I < Textos.size(); ++I) {
        // Each part as its key field's value (a number for a numeric key).
        const TField* F = I < static_cast<qsizetype>(FLookupKeyFields.size()) ? FLookupKeyFields[I] : nullptr;
        bool Numero = false;
        const qlonglong N = Textos[I].toLongLong(&Numero);
        // "1_25" over two integer keys becomes the numbers 1 and 25. A part that is not a number,
        // belongs to a field of another type or has no matching key field stays text.
        Partes << (F != nullptr && Numero && (F->DataType() == ftInteger || F->DataType() == ftSmallint ||
                                              F->DataType() == ftLargeint)
                       ? QVariant(N)
                       : QVariant(Textos[I]));
    }
    // A single key is passed as a plain value and several as a list, the two forms Lookup takes
    // for one or more key fields.
    const QVariant R = Lookup->Lookup(Def->LinkLookupKeyFields(), Partes.size() == 1 ? Partes.first() : QVariant(Partes),
                                      Def->LinkLookupResultField());
    if (R.isNull() || !R.isValid() || rtl::VarIsNull(R)) {
        // No item is added for a key without a record, and -1 tells SetFrameText that the layout
        // can stay.
        return -1;
    }
    AddValorNomes(K, FormatarResultadoLookup(R));
    // The new item is the last one. The count has to be read after AddValorNomes, which may also
    // have removed the placeholder.
    return nCheckListBox->Items()->Count() - 1;
}

void TnFraCtrlDBCheckListBox::TeclaAbrirLookup(TObject*, Word& Key, TShiftState Shift) {
    // The shift state must be Alt alone; Ctrl+Alt+Down does not open the lookup.
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt} && EhLookupMultiSelecao()) {
        nBtnLookupClick(this);
    }
}

// ---- TnFraCtrlDBCheckListBoxHorizontal ---------------------------------------------------------

TnFraCtrlDBCheckListBoxHorizontal::TnFraCtrlDBCheckListBoxHorizontal(TComponent* AOwner)
    : TnFraCtrlDBCheckListBox(AOwner) {
    nCheckListBox->SetTop(2);
}

void TnFraCtrlDBCheckListBoxHorizontal::Alinhar(Integer ALabelWidth) {
    TnFraCtrlDBCheckListBox::Alinhar(ALabelWidth);
    // The base sizes the list first, since the columns are laid out from that result. FAlinhando
    // is shared with FrameResize, so a resize set off by the column layout can be recognised.
    nFraItens::AlinharColunas(nCheckListBox, this, FAlinhando);
}

void TnFraCtrlDBCheckListBoxHorizontal::FrameResize() {
    TnFraCtrlDBCheckListBox::FrameResize();
    nFraItens::AlinharColunas(nCheckListBox, this, FAlinhando);
}
