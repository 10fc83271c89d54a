// The parameter screen: one field frame per visible parameter in a parent control, its initial
// values (external variables, the per-program ini, the values), reading it back into the values
// and the ini, the modal parameter window, and the frame access the hosts' expressions use.
#include <QHash>
#include <algorithm>
#include <climits>
#include <memory>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Ini.h"
#include "data/datasets/nClientDataSet_U/Campos.h"
#include "data/util/nUtilDicionario.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nFraGrupo_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/IniFile.h"
#include "platform/rtl/DateTime.h"
#include "platform/widgets/Forms.h"
#include "query/npqClass/npqEditorHooks.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqIniText.h"
#include "query/npqClass/npqModel.h"
#include "query/npqClass/npqOrderBy.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqQuery.h"
#include "query/npqClass/npqValoresMultiplos.h"
#include "ui/nLabel_U.h"
#include "ui/nMaskEdit_U.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"

// Gives the filter's function object its value, so that code calling through it opens the
// parameter window. True means go on, also when there was nothing to ask; false means the window
// was closed without OK.
std::function<bool(TnpqPowerParam*)> TnpqPowerFilter::ParamScreen = [](TnpqPowerParam* Params) {
    return Params->DisplayParams();
};

namespace {

// Ini key suffix for an item's separation kind: alias "Cliente" uses "Cliente.TipoSeparar".
// BuildFrame reads it and DisplayParamsSave writes it, so changing it orphans the kinds already
// saved.
const QString TipoSepararSuffix = QStringLiteral(".TipoSeparar");

using npqIniText::Decode;
using npqIniText::Encode;

// Ignores case and surrounding spaces in Value. Only Value is upper-cased, so the keyword itself
// has to be in upper case.
bool IsToday(const QString& Value) {
    return Value.trimmed().toUpper() == npqIniText::TodayKeyword();
}

// A date text made of zeros counts as not filled in, in any of these three shapes.
// DisplayParamsSave relies on this for the required check.
bool IsEmptyText(const QString& Text) {
    return Text.isEmpty() || Text == u"00/00/0000" || Text == u"00/0000" || Text == u"00/00";
}

// Letters and digits only.
QString SomenteLetrasNumeros(const QString& Text) {
    QString Result;
    for (const QChar C : Text) {
        if (C.isLetterOrNumber()) {
            Result += C;
        }
    }
    return Result;
}

// The sort orders an order parameter of Definition chooses among: those of the selection named
// by the parameter's alias without its first character; nullptr when there is none.
TnpqPowerOrderBy* SortedBy(TnpqPowerQuery* Definition, const TnpqParamItem* Item) {
    if (Definition == nullptr || Item->ParType() != npqptOrderBy) {
        return nullptr;
    }
    // Errors are switched off for the lookup, so that an alias naming no selection ends as a
    // negative index and nullptr here. With the alias "OVendas" the selection looked up is
    // "Vendas".
    const bool Was = Definition->ShowError;
    Definition->ShowError = false;
    const Integer Index = Definition->GetQueryIndex(Item->Alias().mid(1));
    Definition->ShowError = Was;
    return Index >= 0 ? Definition->Queries(Index)->OrderBy() : nullptr;
}

// Accepts a null item, an item without a control and a control of another class, and gives nullptr
// for each; callers need just one test.
TnFraControle* FrameOf(TnpqParamItem* Item) {
    return Item != nullptr ? dynamic_cast<TnFraControle*>(Item->Control()) : nullptr;
}

// Only edit frames can hide their text; a null password character means the text is shown.
// DisplayParamsSave uses this to keep such values out of the ini.
bool ShowsPassword(TnFraControle* Frame) {
    auto* Edit = dynamic_cast<TnFraCtrlNDEdit*>(Frame);
    return Edit != nullptr && !Edit->nMaskEdit->PasswordChar().isNull();
}

// Reads the whole style set and changes only bold, so italic or underline survive.
void SetBold(TnFraControle* Frame, bool Bold) {
    TFontStyles Style = Frame->nLabel->Font()->Style();
    if (Bold) {
        Style.Include(fsBold);
    } else {
        Style.Exclude(fsBold);
    }
    Frame->nLabel->Font()->SetStyle(Style);
}

}  // namespace

// Creating the exception already moves the focus to the parameter's frame, before any handler
// shows the message. An item without a frame just carries the message.
EnParam::EnParam(TnpqParamItem* AParam, const QString& Msg) : Exception(Msg), FParam(AParam) {
    if (TnFraControle* Frame = FrameOf(AParam)) {
        Frame->CheckSetFocus();
    }
}

// False as well when the parent is not a query; MontarTela then hides the npqptReportFor
// parameters.
bool TnpqPowerParam::HasMemo() const {
    auto* Query = dynamic_cast<TnpqPowerQuery*>(FParent);
    return Query != nullptr && Query->HasMemo();
}

// An empty answer covers no data model, values being ignored and a variable without text, so
// callers simply fall through to their next source.
QString TnpqPowerParam::ScreenExternalVar(const QString& Name) const {
    return DataModel() != nullptr && !FIgnorarValoresExternalVar ? DataModel()->GetExternalVar(Name) : QString();
}

// Prefers the frame's label, which is the text the user sees, to the item's caption. AsError
// changes only the kind of dialog.
void TnpqPowerParam::ShowInvalidValue(TnpqParamItem* Item, const QString& Message, bool AsError) {
    TnFraControle* Frame = FrameOf(Item);
    const QString Label = Frame != nullptr ? Frame->nLabel->Caption() : Item->Caption();
    npqUtil::ShowMessageDlg(
        QStringLiteral("O parâmetro \"%1\" contém valor inválido.\r\n%2").arg(Label, Message),
        AsError ? mtError : mtInformation, {mbOK});
}

// The item must have a frame. A text the frame refuses is reported and the frame cleared instead
// of the exception passing on, so one bad saved value does not stop the rest of the screen from
// being built.
void TnpqPowerParam::SetFrameText(TnpqParamItem* Item, const QString& Text, bool AsError) {
    TnFraControle* Frame = FrameOf(Item);
    try {
        Frame->SetText(Text);
    } catch (const std::exception& E) {
        Frame->Clear();
        ShowInvalidValue(Item, QString::fromUtf8(E.what()), AsError);
    }
}

// Creates, configures and fills the frame of one visible item. The three reference arguments run
// on from call to call: Top is where the next frame goes, LabelWidth the widest label so far,
// LastSeparator the last heading shown.
void TnpqPowerParam::BuildFrame(TnpqParamItem* Item, TWinControl* Parent, TMemIniFile* Ini, const QString& Section,
                                Integer& LabelWidth, Integer& Top, QString& LastSeparator) {
    // Frames belong to the parent's owner, or to the parent itself when it has none. The lookup by
    // name below must search that same owner.
    TComponent* Owner = Parent->Owner() != nullptr ? Parent->Owner() : Parent;
    TField* Dicionario = Item->InfoDicionario();
    const TnTipoControle Tipo = Item->InfoCtrlType();
    // A dictionary field overrides the item's own field name and control type, and the item is
    // updated to match.
    if (Dicionario != nullptr) {
        Item->SetDicionario(Dicionario->FieldName());
        Item->SetCtrlType(Tipo);
    }
    // The name is a letter, the position in FParams and the suffix: with an empty suffix the third
    // parameter is "P2", and an order parameter in first place is "O0".
    const QString Name = (Item->ParType() == npqptOrderBy ? QStringLiteral("O") : QStringLiteral("P")) +
                         QString::number(std::find(FParams.begin(), FParams.end(), Item) - FParams.begin()) +
                         FSufixoFrames;
    // Removes the frame of an earlier build, so the name is free for SetName below. Deleting
    // nullptr does nothing when there was none.
    delete Owner->FindComponent(Name);

    auto* Frame = dynamic_cast<TnFraCtrlND*>(nUtilFrame::CriarFraControleND(Tipo, Owner));
    // Links the item to its frame. SetFrameText finds the frame through this link, so it has to be
    // set before the initial value.
    Item->SetControl(Frame);
    Frame->SetParent(Parent);
    Frame->SetTop(Top);
    Frame->SetAlign(alTop);
    TField* F = Frame->CriarField(Dicionario != nullptr ? Dicionario->DataType() : ftString);
    // Set ahead of the dictionary's Configurar, which works on the same field afterwards and so
    // has the last word on whatever it sets.
    F->SetSize(0);
    F->SetDisplayWidth(50);
    TnFieldDefinicao* Def = Frame->FieldDefinicaoValido();
    if (Dicionario != nullptr) {
        nUtilDicionario::FieldsClassInfo()->Configurar(F, Dicionario);
        const TFieldChars Validos = Dicionario->ValidChars();
        // Copies only a real restriction: a set that is empty or holds all characters is skipped.
        if (Validos.any() && !Validos.all()) {
            F->SetValidChars(Validos);
        }
        F->SetFieldName(Dicionario->FieldName());
        Def->SetDicionario(Dicionario->FieldName());
    } else {
        F->SetFieldName(Item->Alias());
    }
    Frame->SetName(Name);
    // The label comes from the item's caption, else from the field's own label, else from the
    // alias. The outcome goes back into the item, so later messages can name the parameter even
    // without a frame.
    if (!Item->Caption().isEmpty()) {
        F->SetDisplayLabel(Item->Caption());
    } else {
        if (!F->IsDisplayLabelStored()) {
            F->SetDisplayLabel(Item->Alias());
        }
        Item->SetCaption(F->DisplayLabel());
    }
    F->SetRequired(Item->Requerid());
    Def->SetLinkLookupMultiSelecao(Item->ConsultMultSelect());
    Def->SetControl(Frame);
    if (Item->ConsultMultSelect()) {
        npqValoresMultiplos::Permitir(F, Def);
    }
    TStringList NomesValores;
    // The list is kept as one text split by semicolons: "A;B" becomes two lines, hence two
    // entries.
    NomesValores.SetText(QString(Item->CtrlNameValues()).replace(u';', QLatin1String("\r\n")));
    // With a dictionary field, the item's hint and list replace the dictionary's only when they
    // are filled in. Without one the item is the sole source, so even empty values are set.
    if (Dicionario != nullptr) {
        if (!Item->Hint().isEmpty()) {
            Def->SetHint(Item->Hint());
        }
        if (!Item->CtrlNameValues().isEmpty()) {
            Def->SetNomesValores(&NomesValores);
        }
    } else {
        Def->SetTipoControle(Item->CtrlType());
        Def->SetComboBoxStyle(Item->ComboBoxStyle());
        Def->SetHint(Item->Hint());
        Def->SetNomesValores(&NomesValores);
        // An edit mask describes a single value, so it is left off where several can be chosen.
        if (!Item->ConsultMultSelect()) {
            F->SetEditMask(Item->Mask());
        }
    }
    Def->Expressoes()->Assign(Item->Expressoes());
    // ParamOfControl casts this tag back to the item, so the item must live as long as the frame
    // and nothing else may use the tag.
    Frame->SetTag(reinterpret_cast<Int64>(Item));
    Def->OnEnter = MakeEvent(this, &TnpqPowerParam::DoParamEnter);
    Def->OnExit = MakeEvent(this, &TnpqPowerParam::DoParamExit);
    Def->OnChangeExpressions = MakeEvent(this, &TnpqPowerParam::DoParamChangeExpressions);

    // Keeps DoParamEnter, DoParamExit and DoParamChange silent while the frame is configured and
    // filled. The local struct clears the flag on every way out, exceptions included. It sets
    // false rather than the earlier value, so such blocks cannot be nested.
    FNaoPodeExecutarEventos = true;
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = false; }
    } Restore{FNaoPodeExecutarEventos};
    if (OnConfigurarFieldDef) {
        OnConfigurarFieldDef(Item, Def);
    }
    Def->DoAntesConfigurar(Owner, Parent, LabelWidth, Top);
    Frame->Configurar();
    Item->SeparadorCriaControl();
    // Read after Configurar, which may change the height of the frame.
    Top = Frame->Top() + Frame->Height();
    LabelWidth = std::max(LabelWidth, Frame->nLabelMaxWidth());

    // Initial value.
    const QString External = ScreenExternalVar(Item->Alias());
    // Sources in order of precedence: the external variable, then today's date if the value is the
    // today keyword, then the ini, then the "_Pad" variable, then the item's value. A parameter
    // set to today therefore never takes an old date from the ini.
    if (!External.trimmed().isEmpty()) {
        SetFrameText(Item, External, true);
    } else if (!IsToday(Item->Value())) {
        // "_Pad" supplies only a default. With Cliente_Pad = 5 and 7 saved in the ini the frame
        // shows 7; with no saved key it shows 5.
        QString Default = ScreenExternalVar(Item->Alias() + QStringLiteral("_Pad")).trimmed();
        if (Default.isEmpty()) {
            Default = Item->Value().trimmed();
        }
        QString Text = Ini != nullptr ? Decode(Ini->ReadRawString(Section, Item->Alias(), Default)) : Default;
        // An order parameter does not take "-2" back from the ini; it starts from the default
        // instead.
        if (Item->ParType() == npqptOrderBy && Text == u"-2") {
            Text = Default;
        }
        if (!Item->NaoGravarValorIni()) {
            SetFrameText(Item, Text, false);
        }
    } else {
        SetFrameText(Item, rtl::DateToStr(nUtil::DataHoraAtual()), true);
    }
    // A handler already present, for instance one set by OnConfigurarFieldDef, is kept.
    if (auto* Link = dynamic_cast<TnFraCtrlNDLink*>(Frame); Link != nullptr && !Link->DepoisCriarFiltro) {
        Link->DepoisCriarFiltro = MakeEvent(this, &TnpqPowerParam::DoDepoisCriarFiltro);
    }
    if (Ini != nullptr) {
        const QString Separar = Ini->ReadString(Section, Item->Alias() + TipoSepararSuffix, QString());
        // The kind is saved by its enum name. A missing or unknown name gives a negative ordinal
        // and leaves the item's own kind in force.
        const int Ordinal = EnumInfoOf(TnpqTipoSeparar{}).ValueOf(Separar);
        if (Ordinal >= 0) {
            Item->SetTipoSeparar(static_cast<TnpqTipoSeparar>(Ordinal));
        }
    }
    Def->DoDepoisConfigurar(Owner, Parent, LabelWidth, Top);
    // A heading is added only when the caption differs from the last one, ignoring case. Captions
    // A, A, B, A give three headings; an item without a caption does not end the run, so A, none,
    // A gives one.
    if (!Item->CaptionSeparador().isEmpty() &&
        Item->CaptionSeparador().compare(LastSeparator, Qt::CaseInsensitive) != 0) {
        LastSeparator = Item->CaptionSeparador();
        auto* Separador = new TnFraGrupoSeparador(Owner, F, Item->CaptionSeparador());
        // Left without a name, so that several headings can share one owner.
        Separador->SetName(QString());
        Separador->Configurar();
        // Taken again, because the heading may have moved the frame.
        Top = Frame->Top() + Frame->Height();
    }
}

// Opens the ini and prepares report events, then leaves the building to MontarTela. False means
// that no frame was built, either for want of a parent or because no item is visible.
bool TnpqPowerParam::DisplayParamsMake(TWinControl* _AParent) {
    TWinControl* Parent = _AParent != nullptr ? _AParent : FControl;
    if (Parent == nullptr) {
        return false;
    }
    std::unique_ptr<TMemIniFile> Ini;
    QString Section;
    if (UsaIniTela()) {
        TMemIniFile* Given = nullptr;
        if (OnNotifyAbrirIniParams) {
            OnNotifyAbrirIniParams(Given);
        }
        // The unique_ptr takes over an ini supplied by the handler, so the handler must hand out a
        // heap object and not delete it.
        Ini.reset(Given != nullptr ? Given : nUtilArquivo::AbrirIniPrograma().release());
        Section = PegarNomeSectionLeitura(*Ini, QString());
    }
    // Has to come before MontarTela, which calls the event object at the start and the end of its
    // work.
    if (auto* Report = dynamic_cast<TnpqPowerQuery*>(FParent); Report != nullptr && Report->IsReport) {
        if (TnpqModel* Model = Report->DataModel()) {
            Model->RepVar();
        }
        if (CriarObjetoEvento()) {
            InstalarEventosRelatorio();
        }
    }
    try {
        return MontarTela(Parent, Ini.get(), Section);
    } catch (...) {
        // On failure the event object is released at once. On success it stays for the life of the
        // screen, and DisplayParams releases it after its window.
        LiberarObjetoEvento();
        throw;
    }
}

// Works in passes, because the later ones need all frames to exist: build the frames, align them
// to the widest label, gather the accordions, then attach and run the change events.
bool TnpqPowerParam::MontarTela(TWinControl* Parent, TMemIniFile* Ini, const QString& Section) {
    // Starts at the lowest integer, so that the first frame's label width always replaces it.
    Integer LabelWidth = INT_MIN;
    Integer Top = 0;
    QString LastSeparator;
    bool Built = false;
    // Sorting comes first, since both the frame names and their places on the screen follow the
    // order of FParams.
    Ordenar();
    if (FObjectEvento) {
        FObjectEvento->AntesMontarTela(Parent);
    }
    std::vector<QString> GroupOrder;
    QHash<QString, std::vector<TnpqParamItem*>> Groups;
    // The loop runs over a copy, so its iterators stay valid if a handler called during the build
    // changes FParams.
    const std::vector<TnpqParamItem*> Items = FParams;
    for (TnpqParamItem* Item : Items) {
        // Can only hide: once switched off for want of a memo, the item fails the Visible test
        // here and is not shown again by this code.
        if (Item->ParType() == npqptReportFor && Item->Visible()) {
            Item->SetVisible(HasMemo());
        }
        if (Item->IsDeleted) {
            continue;
        }
        // A hidden item still takes its external value or today's date, straight into the item.
        // Clearing the control drops a frame from an earlier build, so DisplayParamsSave passes
        // the item over.
        if (!Item->Visible()) {
            const QString External = ScreenExternalVar(Item->Alias());
            if (!External.trimmed().isEmpty()) {
                Item->SetValue(External);
            } else if (IsToday(Item->Value())) {
                Item->SetValue(rtl::DateToStr(nUtil::DataHoraAtual()));
            }
            Item->SetControl(nullptr);
            continue;
        }
        BuildFrame(Item, Parent, Ini, Section, LabelWidth, Top, LastSeparator);
        Built = true;
        if (!Item->CaptionAccordion().isEmpty()) {
            // QHash has no fixed order, so the captions are also listed in the order of their
            // first appearance.
            if (!Groups.contains(Item->CaptionAccordion())) {
                GroupOrder.push_back(Item->CaptionAccordion());
            }
            Groups[Item->CaptionAccordion()].push_back(Item);
        }
    }
    const bool ComSeparar = std::any_of(FParams.begin(), FParams.end(),
                                        [](const TnpqParamItem* I) { return I->SeparadorCheck() != nullptr; });
    // One item with a separator check widens the label column for all frames, which keeps the
    // edits in one line.
    if (ComSeparar) {
        LabelWidth += 13;
    }
    // Sees only direct children of Parent, and so runs before the accordions take in their frames.
    for (int I = 0; I < Parent->ControlCount(); ++I) {
        if (auto* Frame = dynamic_cast<TnFraControle*>(Parent->Controls(I))) {
            Frame->Alinhar(LabelWidth);
            Frame->AlinharOutros(5);
        }
    }
    if (ComSeparar) {
        for (TnpqParamItem* Item : FParams) {
            Item->SeparadorAlinhar();
        }
    }
    for (const QString& Caption : GroupOrder) {
        // A component name cannot hold spaces or signs: "Dados (1)" becomes "Dados1". The box is
        // owned by Parent itself, so a rebuild finds it by that name, empties it and uses it
        // again.
        const QString Name = SomenteLetrasNumeros(Caption);
        auto* Box = dynamic_cast<TnFraAccordion*>(Parent->FindComponent(Name));
        if (Box != nullptr) {
            Box->Clear();
        } else {
            Box = new TnFraAccordion(Parent);
            Box->SetName(Name);
        }
        for (TnpqParamItem* Item : Groups[Caption]) {
            Box->AddControle(Item->Control(), false);
        }
        Box->SetCaption(Groups[Caption].front()->CaptionAccordion());
    }
    if (FObjectEvento) {
        FObjectEvento->DepoisMontarTela(Parent);
    }
    // Gathered after DepoisMontarTela, so that frames hidden by the event object are left out.
    std::vector<TnFraControle*> Frames;
    for (TnpqParamItem* Item : FParams) {
        if (!Item->IsDeleted && FrameOf(Item) != nullptr && Item->Visible()) {
            Frames.push_back(FrameOf(Item));
        }
    }
    for (TnFraControle* Frame : Frames) {
        // Attached only now, so filling in the initial values raised no change events. The event
        // is then run once for each frame, when handlers can already reach all the others.
        Frame->SetControlOnChange(MakeEvent(this, &TnpqPowerParam::DoParamChange));
        if (OnParamChange) {
            try {
                DoParamChange(Frame->Control());
            } catch (const std::exception& E) {
                const QString Message = QStringLiteral("Problema na execução \"OnParamChange\" do parâmetro %1.\r\n\r\n%2")
                                            .arg(Frame->nLabel->Caption(), QString::fromUtf8(E.what()));
                nDialogs::nShowException(Exception(Message));
            }
        }
        if (auto* LinkEdit = dynamic_cast<TnFraCtrlNDLinkEdit*>(Frame)) {
            LinkEdit->LimparListasChaves();
        }
    }
    // A loop of its own, so that these handlers start only after every frame has had its change
    // event.
    for (TnFraControle* Frame : Frames) {
        TnFieldDefinicao* Def = Frame->FieldDefinicao();
        if (Def != nullptr && Def->DepoisConfigurarDM) {
            Def->DepoisConfigurarDM(Frame);
        }
    }
    return Built;
}

// Stores all values and writes the ini before it reports a missing required parameter, so nothing
// the user typed is lost. Only the first missing one is reported, and only when validation is
// asked for.
void TnpqPowerParam::DisplayParamsSave(TWinControl* _AParent, bool _AValidarParams) {
    (void)_AParent;
    std::unique_ptr<TMemIniFile> Ini;
    QString Section;
    if (UsaIniTela()) {
        Ini = nUtilArquivo::AbrirIniPrograma();
        Section = PegarNomeSection(QString());
    }
    std::unique_ptr<EnpqError> Error;
    auto* Query = dynamic_cast<TnpqPowerQuery*>(FParent);
    for (TnpqParamItem* Item : FParams) {
        TnFraControle* Frame = FrameOf(Item);
        if (Frame == nullptr) {
            continue;
        }
        const QString Text = Frame->Text();
        if (!IsEmptyText(Text)) {
            Item->SetValue(Text);
        } else {
            // A single space stands for an empty answer; DisplayParamLoadSingle trims it and
            // clears the frame.
            Item->SetValue(QStringLiteral(" "));
            if (Error == nullptr && Item->Requerid()) {
                Error = std::make_unique<EnpqError>(
                    QStringLiteral("Parâmetro '%1' requerido.").arg(Frame->nLabel->Caption()));
                if (_AValidarParams) {
                    EdFocusedField(Item, true);
                }
            }
        }
        if (Ini != nullptr && !Item->NaoGravarValorIni()) {
            // Hidden text never goes to the ini, and the key is deleted so that a value saved
            // earlier does not stay behind.
            if (ShowsPassword(Frame)) {
                Item->MarcarSecreto();
                Ini->DeleteKey(Section, Item->Alias());
            } else {
                // Encode is the counterpart of the Decode in BuildFrame; the two must stay a pair.
                Ini->WriteString(Section, Item->Alias(), Encode(Text.trimmed()));
            }
            if (Item->TipoSeparar() != npqtsNenhuma) {
                Ini->WriteString(Section, Item->Alias() + TipoSepararSuffix,
                                 EnumInfoOf(TnpqTipoSeparar{}).NameOf(Item->TipoSeparar()));
            } else {
                // Without a kind to save, the key is removed, or BuildFrame would bring the old
                // kind back.
                Ini->DeleteKey(Section, Item->Alias() + TipoSepararSuffix);
            }
        } else if (ShowsPassword(Frame)) {
            Item->MarcarSecreto();
        }
        // The text of an order parameter is the number of the chosen order: "2" selects 2, and
        // text that is not a number selects -1.
        if (TnpqPowerOrderBy* Orders = SortedBy(Query, Item)) {
            bool Ok = false;
            const Integer Selected = Text.toInt(&Ok);
            Orders->SetSelected(Ok ? Selected : -1);
        }
    }
    if (Ini != nullptr) {
        // Written out once, after all items have changed the ini in memory.
        nUtilArquivo::GravarIni(*Ini);
    }
    if (Error != nullptr && _AValidarParams) {
        throw EnpqError(*Error);
    }
}

void TnpqPowerParam::DisplayParamsLoad(TWinControl* _AParent) {
    (void)_AParent;
    // Runs over a copy, as the change handlers called for each item may alter FParams.
    for (TnpqParamItem* Item : std::vector<TnpqParamItem*>(FParams)) {
        DisplayParamLoadSingle(Item);
    }
}

void TnpqPowerParam::DisplayParamLoadSingle(const QString& _AAlias) {
    DisplayParamLoadSingle(Param(_AAlias));
}

void TnpqPowerParam::DisplayParamLoadSingle(TnpqParamItem* _AParamItem) {
    TnFraControle* Frame = FrameOf(_AParamItem);
    if (Frame == nullptr) {
        return;
    }
    try {
        // Only a non-blank value raises the change event, and a check list box is left out even
        // then. An exception from the handler is treated like a refused text: the frame is cleared
        // and the user told.
        if (_AParamItem->Value().trimmed().isEmpty()) {
            Frame->Clear();
        } else {
            Frame->SetText(_AParamItem->Value());
            if (dynamic_cast<TnFraCtrlNDCheckListBox*>(Frame) == nullptr) {
                DoParamChange(Frame);
            }
        }
    } catch (const std::exception& E) {
        Frame->Clear();
        ShowInvalidValue(_AParamItem, QString::fromUtf8(E.what()), false);
    }
}

// Asks the data model directly, so FIgnorarValoresExternalVar has no effect here. Items without a
// "_Pad" variable keep their values; hidden ones with it are set too. The parent argument serves
// only for the opening test.
void TnpqPowerParam::DisplayParamsLoad_Pad(TWinControl* _AParent) {
    if (DataModel() == nullptr || (_AParent == nullptr && FControl == nullptr)) {
        return;
    }
    for (TnpqParamItem* Item : FParams) {
        const QString Alias = Item->Alias();
        // The part from "zsepz" on is cut off, so related parameters share a variable:
        // "Datazsepz2" reads "Data_Pad".
        const qsizetype Sep = Alias.indexOf(QLatin1String("zsepz"));
        const QString Pad = DataModel()->GetExternalVar((Sep >= 0 ? Alias.left(Sep) : Alias) + QStringLiteral("_Pad"));
        if (Pad.trimmed().isEmpty()) {
            continue;
        }
        Item->SetValue(Pad.trimmed());
        if (FrameOf(Item) != nullptr) {
            SetFrameText(Item, Pad.trimmed(), false);
        }
    }
}

// Shows the modal window and returns whether the caller may go on. With no visible parameter there
// is nothing to ask, and the answer is true without a window.
bool TnpqPowerParam::DisplayParams() {
    bool Live = false;
    for (TnpqParamItem* Item : FParams) {
        Live = Live || (!Item->IsDeleted && Item->Visible());
    }
    if (!Live) {
        return true;
    }
    if (!npqEditor::Hooks().ParamsWindow) {
        npqEditor::RaiseNoEditor(QStringLiteral("A janela de parâmetros"));
    }
    npqEditor::TParamsWindow Window = npqEditor::Hooks().ParamsWindow(*this);
    std::unique_ptr<TCustomForm> Form(Window.Form);
    // The window goes first: the event object and its library follow it.
    struct TFechar {
        TnpqPowerParam* Set;
        std::unique_ptr<TCustomForm>& Form;
        ~TFechar() {
            Form.reset();
            Set->LiberarObjetoEvento();
        }
    } Fechar{this, Form};
    // Building can still produce no frame, for example when the only visible item is an
    // npqptReportFor one and there is no memo. That too counts as consent.
    if (!DisplayParamsMake(Window.Panel)) {
        return true;
    }
    // A failed save is shown and the same window opens again with the user's entries. Values
    // stored by a failed round remain in the items even if the user then cancels.
    for (;;) {
        Form->ShowModal();
        if (!Window.IsOK()) {
            return false;
        }
        try {
            DisplayParamsSave(Window.Panel, true);
            return true;
        } catch (const std::exception& E) {
            nDialogs::nShowException(E);
        }
    }
}

// Sender may be an edit deep inside a frame, so the search climbs to the nearest TnFraControle and
// reads the item that BuildFrame put in its tag.
TnpqParamItem* TnpqPowerParam::ParamOfControl(TObject* _AControl) {
    for (auto* C = dynamic_cast<TControl*>(_AControl); C != nullptr; C = C->Parent()) {
        if (auto* Frame = dynamic_cast<TnFraControle*>(C)) {
            return reinterpret_cast<TnpqParamItem*>(Frame->Tag());
        }
    }
    return nullptr;
}

void TnpqPowerParam::SetControlFocus(const QString& _AAlias) {
    // Errors are off during the lookup, so that an unknown alias leaves the focus where it is;
    // FrameOf accepts a null item.
    const bool Was = ShowError;
    ShowError = false;
    TnpqParamItem* Item = Param(_AAlias);
    ShowError = Was;
    if (TnFraControle* Frame = FrameOf(Item)) {
        Frame->CheckSetFocus();
    }
}

void TnpqPowerParam::DoParamEnter(TObject* Sender) {
    if (!FNaoPodeExecutarEventos && OnParamEnter) {
        OnParamEnter(Sender, ParamOfControl(Sender));
    }
}

void TnpqPowerParam::DoParamExit(TObject* Sender) {
    if (!FNaoPodeExecutarEventos && OnParamExit) {
        OnParamExit(Sender, ParamOfControl(Sender));
    }
}

void TnpqPowerParam::DoParamChange(TObject* Sender) {
    if (FNaoPodeExecutarEventos) {
        return;
    }
    // A null sender is a general notice tied to no parameter; the handler gets two null pointers.
    if (Sender == nullptr) {
        if (OnParamChange) {
            OnParamChange(nullptr, nullptr);
        }
        return;
    }
    TnpqParamItem* Item = ParamOfControl(Sender);
    if (Item == nullptr) {
        return;
    }
    // For a combo box the expressions run before OnParamChange, so that handler sees their
    // results; the custom sort sequence is edited last. IgnorarExpressions is not consulted on
    // this path.
    if (dynamic_cast<TnFraCtrlNDComboBox*>(Item->Control()) != nullptr && OnChangeExpressions) {
        OnChangeExpressions(Item);
    }
    if (OnParamChange) {
        OnParamChange(Sender, Item);
    }
    if (dynamic_cast<TnFraCtrlNDComboBox*>(Item->Control()) != nullptr) {
        if (TnpqPowerOrderBy* Orders = SortedBy(dynamic_cast<TnpqPowerQuery*>(FParent), Item)) {
            Orders->EditCustomSeq(Sender);
        }
    }
}

void TnpqPowerParam::DoParamChangeExpressions(TObject* Sender) {
    // Depends on IgnorarExpressions alone; the flag set in BuildFrame does not hold these events
    // back.
    if (OnChangeExpressions && !IgnorarExpressions) {
        OnChangeExpressions(Sender);
    }
}

// ---- Frame access -----------------------------------------------------------------------------

TnFraCtrlND* TnpqPowerParam::EdFindFieldControl(TnpqParamItem* _AParam) {
    // Narrower than FrameOf, as it accepts only TnFraCtrlND frames. Without one the Ed functions
    // that work on the frame answer false.
    return _AParam != nullptr ? dynamic_cast<TnFraCtrlND*>(_AParam->Control()) : nullptr;
}

TnFraCtrlND* TnpqPowerParam::EdFindFieldControl(const QString& _AAlias) {
    return EdFindFieldControl(Param(_AAlias));
}

bool TnpqPowerParam::EdEnabledField(TnpqParamItem* _AParam) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    return F != nullptr && F->Enabled();
}

// Returns the state before the change, so a caller can put it back later. False may also mean that
// there is no frame and nothing was changed.
bool TnpqPowerParam::EdEnabledField(TnpqParamItem* _AParam, bool _AValue) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    if (F == nullptr) {
        return false;
    }
    const bool Before = F->Enabled();
    F->SetEnabled(_AValue);
    return Before;
}

bool TnpqPowerParam::EdVisibleField(TnpqParamItem* _AParam) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    return F != nullptr && F->Visible();
}

bool TnpqPowerParam::EdVisibleField(TnpqParamItem* _AParam, bool _AValue) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    if (F == nullptr) {
        return false;
    }
    const bool Before = F->Visible();
    F->SetVisible(_AValue);
    return Before;
}

bool TnpqPowerParam::EdFocusedField(TnpqParamItem* _AParam) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    // The focus sits on the control inside the frame, so that one is asked, not the frame.
    return F != nullptr && F->Control() != nullptr && F->Control()->Focused();
}

// Not a setter like its neighbours: it moves the focus whatever the second argument is, and true
// means the attempt was made, not that the field had the focus before.
bool TnpqPowerParam::EdFocusedField(TnpqParamItem* _AParam, bool _AValue) {
    (void)_AValue;
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    if (F == nullptr || !F->Enabled()) {
        return false;
    }
    F->CheckSetFocus();
    return true;
}

bool TnpqPowerParam::EdReadOnlyField(TnpqParamItem* _AParam) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    return F != nullptr && F->ReadOnly();
}

bool TnpqPowerParam::EdReadOnlyField(TnpqParamItem* _AParam, bool _AValue) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    if (F == nullptr) {
        return false;
    }
    const bool Before = F->ReadOnly();
    F->SetReadOnly(_AValue);
    return Before;
}

bool TnpqPowerParam::EdRequiredField(TnpqParamItem* _AParam) {
    // Reads the item, so it answers for a parameter without a frame as well. The setter below
    // needs a frame and otherwise leaves the item as it is.
    return _AParam != nullptr && _AParam->Requerid();
}

bool TnpqPowerParam::EdRequiredField(TnpqParamItem* _AParam, bool _AValue) {
    TnFraCtrlND* F = EdFindFieldControl(_AParam);
    if (F == nullptr) {
        return false;
    }
    const bool Before = _AParam->Requerid();
    _AParam->SetRequerid(_AValue);
    // Bold marks the label of a required parameter. The rule itself rests on the item's value,
    // which DisplayParamsSave checks.
    SetBold(F, _AValue);
    return Before;
}

// The alias forms from here on only look up the item with Param and pass it on; a null item is
// answered with false.
bool TnpqPowerParam::EdEnabledField(const QString& _AAlias) {
    return EdEnabledField(Param(_AAlias));
}
bool TnpqPowerParam::EdEnabledField(const QString& _AAlias, bool _AValue) {
    return EdEnabledField(Param(_AAlias), _AValue);
}
bool TnpqPowerParam::EdVisibleField(const QString& _AAlias) {
    return EdVisibleField(Param(_AAlias));
}
bool TnpqPowerParam::EdVisibleField(const QString& _AAlias, bool _AValue) {
    return EdVisibleField(Param(_AAlias), _AValue);
}
bool TnpqPowerParam::EdFocusedField(const QString& _AAlias) {
    return EdFocusedField(Param(_AAlias));
}
bool TnpqPowerParam::EdFocusedField(const QString& _AAlias, bool _AValue) {
    return EdFocusedField(Param(_AAlias), _AValue);
}
bool TnpqPowerParam::EdReadOnlyField(const QString& _AAlias) {
    return EdReadOnlyField(Param(_AAlias));
}
bool TnpqPowerParam::EdReadOnlyField(const QString& _AAlias, bool _AValue) {
    return EdReadOnlyField(Param(_AAlias), _AValue);
}
bool TnpqPowerParam::EdRequiredField(const QString& _AAlias) {
    return EdRequiredField(Param(_AAlias));
}
bool TnpqPowerParam::EdRequiredField(const QString& _AAlias, bool _AValue) {
    return EdRequiredField(Param(_AAlias), _AValue);
}
