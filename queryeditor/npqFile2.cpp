/*
 * Runs the export dialog and acts on its answer: a format list, a file name, an e-mail page and
 * two portal pages. ShowExportDialog goes through Configurar, the modal run and Confirmado;
 * ShowExportDialog2 goes through Configurar2, AplicarParametros, ExecutarDialogo and Confirmado2,
 * which exports first and then calls Enviar. The handlers share FileType, set by cmbTypeChange,
 * and TipoEnvio, which follows the active page's tag and decides which portal page the getters and
 * setters touch. The separation check box swaps normal pages for separated twins, whose recipients
 * come from a table that ConfigurarDestino builds per kind. Replaced files wait under another name
 * until ResolverArquivoAnterior.
 */
#include "queryeditor/npqFile2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdint>
#include <memory>

#include "core/nUtil/Produto.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Email.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilHelp.h"
#include "core/nUtilModulo.h"
#include "data/connection/nDMConexao_U.h"
#include "data/datasets/nClientDataSet_U.h"
#include "data/datasets/nDMClientDataSet_U.h"
#include "data/datasets/nFrmDataSetIntf.h"
#include "data/util/nUtilDB/AbrirSQL.h"
#include "data/util/nUtilDB_Fields.h"
#include "data/util/nUtilDicionario.h"
#include "datamodules/nDMSelecao_U.h"
#include "datamodules/nSelecao_U.h"
#include "forms/nUtilForm.h"
#include "frames/nFraControle_U.h"
#include "frames/nFraCtrlNDLink_U.h"
#include "frames/nUtilFrame.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/db/Params.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/widgets/ActnList.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqEnvioPortal.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFile3.h"
#include "queryeditor/npqFormParts.h"
#include "ui/nActionList_U.h"
#include "ui/nLabel_U.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwExport.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqExport) {}

namespace {
using npqFormParts::NewControl;

const QString HelpTopic = QStringLiteral("Pemtor.frmnpqExport.htm");
const QString Section = QStringLiteral("Export");
// GravarConfiguracao joins the e-mail text's lines with this marker so that the text fits in one
// ini value; LerConfiguracao turns it back into CR LF. Changing it would leave the marker visible
// in texts that are already stored.
const QString LineBreak = QStringLiteral("{#13#10}");
// The characters that may introduce a switch in the command-line lookups of ExecutarDialogo, where
// ':' parts the switch from its value.
const QString SwitchChars = QStringLiteral("/-\\");

void ShowError(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

// The format an extension (lower case, without "*.") selects.
TnpqExportType TypeOfExtension(const QString& Ext, const QString& Caption) {
    // Extensions are compared whole, so "htm" matches and "html" does not. A new entry also needs
    // a branch in Exportar that can write its type.
    static const struct {
        const char* Ext;
        TnpqExportType Type;
    } Table[] = {{"adt", npqExportAdvantage}, {"csv", npqExportComma},    {"xls", npqExportExcel},
                 {"dat", npqExportDbisam},    {"dif", npqExportDIF},      {"htm", npqExportHTML},
                 {"db", npqExportParadox},    {"rtf", npqExportRichText}, {"nhz", npqExportN},
                 {"slk", npqExportSYLK},      {"tab", npqExportTab},      {"txt", npqExportText},
                 {"doc", npqExportWord}};
    // Two formats share the extension dbf, so the list caption decides: one containing "Clipper",
    // in exactly that case, gives npqExportClipper, and the rest give npqExportDbase.
    if (Ext == u"dbf") {
        return Caption.contains(QStringLiteral("Clipper")) ? npqExportClipper : npqExportDbase;
    }
    for (const auto& Row : Table) {
        if (Ext == QLatin1String(Row.Ext)) {
            return Row.Type;
        }
    }
    // cmbTypeChange reports this value as an error, and Exportar refuses to run with it.
    return npqExportUnknown;
}

// The formats that Exportar hands to the definition's ExportTable; without a definition they
// cannot be written.
bool IsTableFormat(TnpqExportType Type) {
    return Type == npqExportAdvantage || Type == npqExportClipper || Type == npqExportDbase ||
           Type == npqExportDbisam || Type == npqExportParadox;
}

// A range test on the enumeration: the preview types must stay together, in the same order as
// TnrwExportType, because Configurar2 adds npqexRtf to get the tag and Exportar subtracts it
// again.
bool IsPreviewFormat(TnpqExportType Type) {
    return Type >= npqexRtf && Type <= npqExportRichTextPuro;
}

// Blank or non-numeric text counts as 0, so "3 " gives 3 while "3a" gives 0. A minus sign passes
// through unchanged.
Integer IntegerOf(const TEdit* Edit) {
    bool Ok = false;
    const Integer Value = Edit->Text().trimmed().toInt(&Ok);
    return Ok ? Value : 0;
}

TTabSheet* NewPage(TForm* Form, TPageControl* Pages, const char* Name, const QString& Caption, Integer Kind,
                   bool Visible) {
    auto* Page = new TTabSheet(Form);
    Page->SetName(QString::fromLatin1(Name));
    Page->SetPageControl(Pages);
    Page->SetCaption(Caption);
    // The tag holds the delivery kind. PegarTipoEnvio and Confirmado2 read it back as a
    // TnrwTipoEnvio, so a normal page and its separated twin carry the same one.
    Page->SetTag(Kind);
    Page->SetTabVisible(Visible);
    return Page;
}

TLabel* NewLabel(TForm* Form, const char* Name, const QString& Caption, Integer Left, Integer Top) {
    auto* Label = NewControl<TLabel>(Form, Form, Name, Left, Top, 90, 13);
    Label->SetCaption(Caption);
    return Label;
}

// A box for a number of lines to skip. It starts at 0, which skips nothing, and IntegerOf reads it
// when Exportar runs.
TEdit* NewCount(TForm* Form, const char* Name, const QString& Hint, Integer Left, Integer Top) {
    auto* Edit = NewControl<TEdit>(Form, Form, Name, Left, Top, 40, 21);
    Edit->SetText(QStringLiteral("0"));
    Edit->SetHint(Hint);
    Edit->SetShowHint(true);
    return Edit;
}
}  // namespace

// Builds the controls in code. The order matters in two places: the tab sheets' creation order
// fixes their indexes, and the page control's OnChange is connected last.
TfrmnpqExport::TfrmnpqExport(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpDialog(this, "frmnpqExport", QStringLiteral("Exportar"));
    // With key preview the form sees F1, Enter and Ctrl+Q before the focused control does, and
    // FormKeyDown relies on that.
    SetKeyPreview(true);
    SetClientWidth(473);
    SetClientHeight(226);
    OnKeyDown = MakeEvent(this, &TfrmnpqExport::FormKeyDown);

    labFileType = NewLabel(this, "labFileType", QStringLiteral("&Tipo do Arquivo"), 8, 8);
    cmbType = NewControl<TComboBox>(this, this, "cmbType", 8, 24, 340, 21);
    cmbType->SetStyle(csDropDownList);
    labFileType->SetFocusControl(cmbType);
    cmbType->OnChange = MakeEvent(this, &TfrmnpqExport::cmbTypeChange);
    nCheckBoxSeperar = NewControl<TCheckBox>(this, this, "nCheckBoxSeperar", 356, 26, 20, 17);
    nCheckBoxSeperar->SetCaption(QString());
    nCheckBoxSeperar->SetHint(QStringLiteral("Separar? (Ctrl+Q)"));
    nCheckBoxSeperar->SetShowHint(true);

    PageControlTipo = NewControl<TPageControl>(this, this, "PageControlTipo", 8, 54, 370, 164);
    // SetarTipoEnvio addresses pages by number, so this creation order must hold: file 0, e-mail 1
    // and 2, Papira 3 and 4, Nexalo 5 and 6, the separated twin always following its normal page.
    TabSheetFileName = NewPage(this, PageControlTipo, "TabSheetFileName", QStringLiteral("&Nome do Arquivo"),
                               nrwteArquivo, true);
    TabSheetEmail = NewPage(this, PageControlTipo, "TabSheetEmail", QStringLiteral("Enviar por e-&mail"),
                            nrwteEmail, true);
    TabSheetEmailSep = NewPage(this, PageControlTipo, "TabSheetEmailSep",
                               QStringLiteral("Enviar por e-&mail"), nrwteEmail, false);
    TabSheetPapira = NewPage(this, PageControlTipo, "TabSheetPapira", QStringLiteral("Publ&icar no Papira"),
                             nrwtePapira, true);
    TabSheetPapiraSep = NewPage(this, PageControlTipo, "TabSheetPapiraSep",
                                QStringLiteral("Publ&icar no Papira"), nrwtePapira, false);
    TabSheetNexalo = NewPage(this, PageControlTipo, "TabSheetNexalo", QStringLiteral("Publicar no &Nexalo"),
                             nrwteNexalo, true);
    TabSheetNexaloSep = NewPage(this, PageControlTipo, "TabSheetNexaloSep",
                                QStringLiteral("Publicar no &Nexalo"), nrwteNexalo, false);
    PageControlTipo->SetActivePage(TabSheetFileName);

    txtFileName = NewControl<TEdit>(this, TabSheetFileName, "txtFileName", 8, 12, 320, 21);
    txtFileName->SetText(QString());
    txtFileName->OnKeyUp = MakeEvent(this, &TfrmnpqExport::txtFileNameKeyUp);
    cmdDialog = NewControl<TButton>(this, TabSheetFileName, "cmdDialog", 330, 12, 21, 21);
    cmdDialog->SetCaption(QStringLiteral("..."));
    cmdDialog->SetHint(QStringLiteral("Escolha o nome de arquivo"));
    cmdDialog->SetShowHint(true);
    cmdDialog->OnClick = MakeEvent(this, &TfrmnpqExport::cmdDialogClick);

    EditEmail = NewControl<TEdit>(this, TabSheetEmail, "EditEmail", 8, 12, 320, 21);
    EditEmail->SetText(QString());
    ButtonEmail = NewControl<TButton>(this, TabSheetEmail, "ButtonEmail", 330, 12, 21, 21);
    ButtonEmail->SetCaption(QStringLiteral("..."));
    MemoTextoEmail = NewControl<TMemo>(this, TabSheetEmail, "MemoTextoEmail", 8, 40, 343, 90);

    cmdOK = npqFormParts::NewButton(this, "cmdOK", QStringLiteral("&OK"), 390, 8);
    // OK gets no modal result here, unlike Cancel below: cmdOKClick first checks the active page
    // and sets mrOk itself, so a refused name keeps the dialog open.
    cmdOK->OnClick = MakeEvent(this, &TfrmnpqExport::cmdOKClick);
    cmdCancel = npqFormParts::NewButton(this, "cmdCancel", QStringLiteral("&Cancelar"), 390, 38);
    cmdCancel->SetCancel(true);
    cmdCancel->SetModalResult(mrCancel);
    cmdOptions = npqFormParts::NewButton(this, "cmdOptions", QStringLiteral("O&pções"), 390, 68);
    cmdOptions->OnClick = MakeEvent(this, &TfrmnpqExport::cmdOptionsClick);
    cmdHelp = npqFormParts::NewButton(this, "cmdHelp", QStringLiteral("&Ajuda"), 390, 98);
    cmdHelp->OnClick = MakeEvent(this, &TfrmnpqExport::cmdHelpClick);

    LabelLinhas = NewLabel(this, "LabelLinhas", QStringLiteral("Linhas a ignorar"), 390, 130);
    LabelCab = NewLabel(this, "LabelCab", QStringLiteral("Cabeçalho"), 390, 150);
    EditIgnorarCabecalho =
        NewCount(this, "EditIgnorarCabecalho", QStringLiteral("Exceto primeira página"), 430, 166);
    LabelRod = NewLabel(this, "LabelRod", QStringLiteral("Rodapé"), 390, 174);
    EditIgnorarRodape = NewCount(this, "EditIgnorarRodape", QStringLiteral("Exceto última página"), 430, 192);
    // Moves the two captions from 150 and 174 to 170 and 196, four pixels below the tops of their
    // boxes at 166 and 192, so that text and box line up.
    LabelCab->SetTop(170);
    LabelRod->SetTop(196);

    BtnTrocarDestinatario =
        npqFormParts::NewButton(this, "BtnTrocarDestinatario", QStringLiteral("Trocar Destinatário"), 8, 196);
    BtnTrocarDestinatario->SetWidth(120);
    // Hidden at first; PageControlTipoChange shows it on the two portal pages that are not
    // separated, where one recipient is filled in and locked.
    BtnTrocarDestinatario->SetVisible(false);
    BtnTrocarDestinatario->OnClick = MakeEvent(this, &TfrmnpqExport::BtnTrocarDestinatarioClick);
    ButtonEmail->OnClick = MakeEvent(this, &TfrmnpqExport::ButtonEmailClick);
    EditEmail->OnKeyUp = MakeEvent(this, &TfrmnpqExport::EditEmailKeyUp);
    nCheckBoxSeperar->OnClick = MakeEvent(this, &TfrmnpqExport::nCheckBoxSeperarClick);
    // The portal frames are created while OnChange is still unconnected, so a page change caused
    // by showing or hiding tabs does not reach PageControlTipoChange before its frames exist.
    CriarPaginas();
    PageControlTipo->OnChange = MakeEvent(this, &TfrmnpqExport::PageControlTipoChange);
}

TfrmnpqExport::~TfrmnpqExport() {
    // The handlers are detached first, so that a change raised while the child controls are torn
    // down cannot call into a form that is already being destroyed.
    cmbType->OnChange.Clear();
    PageControlTipo->OnChange.Clear();
    nCheckBoxSeperar->OnClick.Clear();
}

// ---- Format list ----------------------------------------------------------------------------------

Integer TfrmnpqExport::ItemTag(const TComboBox* ACombo, Integer Index) {
    // An index outside the list gives 0, the same tag as an item whose format is told by its
    // extension.
    if (Index < 0 || Index >= ACombo->Items()->Count()) {
        return 0;
    }
    // The object slot holds the number itself cast to a pointer, as AddItem stored it. It is no
    // object, so it must not be dereferenced or freed.
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(ACombo->Items()->Objects(Index)));
}

// Adds a format. With AIndexed the caption ends in the item's own zero-based position, since Count
// is read before the item goes in: the third item gets " - 2". That is the number the TipoArq
// switch takes.
void TfrmnpqExport::AddItem(const QString& ACaption, Integer ATag, bool AIndexed) {
    TStrings* Items = cmbType->Items();
    const QString Caption =
        AIndexed ? ACaption + QStringLiteral(" - ") + QString::number(Items->Count()) : ACaption;
    Items->AddObject(Caption, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ATag)));
}

// Takes the pattern out of the selected caption, from the star up to the next closing bracket:
// "Tab Delimited (*.tab) - 4" gives "*.tab". Callers cut it further: mid(1) gives ".tab" and
// mid(2) gives "tab". No selection, star or bracket gives an empty text.
QString TfrmnpqExport::GetExtension() const {
    const QString Text =
        cmbType->ItemIndex() >= 0 ? cmbType->Items()->Strings(cmbType->ItemIndex()) : QString();
    const qsizetype Star = Text.indexOf(u'*');
    if (Star < 0) {
        return QString();
    }
    const qsizetype Close = Text.indexOf(u')', Star);
    return Close < 0 ? QString() : Text.mid(Star, Close - Star);
}

// Selects the first item whose caption contains the export class's description, and locks or
// unlocks the list with AEnable. When the class or a matching item is absent, both the selection
// and the enabled state stay as they were.
void TfrmnpqExport::SetTipoArquivo(TnrwExportType AType, bool AEnable) {
    TnrwExportClass Class = nrwExportClass(AType);
    if (Class == nullptr) {
        return;
    }
    const QString Description = Class->GetDesc();
    for (Integer I = 0; I < cmbType->Items()->Count(); ++I) {
        if (cmbType->Items()->Strings(I).contains(Description)) {
            cmbType->SetItemIndex(I);
            cmbType->SetEnabled(AEnable);
            // Called directly so that FileType and the enabled controls follow the new index at
            // once.
            cmbTypeChange(cmbType);
            return;
        }
    }
}

// Fills the list for query mode. The items added here carry tag 0, so cmbTypeChange works out
// their format from the extension in the caption. PowerQuery must be set beforehand, because the
// model's formats and the report item depend on it.
void TfrmnpqExport::Configurar() {
    cmbType->Items()->Clear();
    if (PowerQuery != nullptr && PowerQuery->DataModel() != nullptr) {
        PowerQuery->DataModel()->ListExportFormats(cmbType->Items());
    }
    if (PowerQuery != nullptr && PowerQuery->IsReport) {
        AddItem(QStringLiteral("Pemtor (*.nhz)"), 0, false);
    }
    AddItem(QStringLiteral("Comma Delimited (*.csv)"), 0, false);
    AddItem(QStringLiteral("Tab Delimited (*.tab)"), 0, false);
    cmbType->SetItemIndex(0);
    cmbTypeChange(cmbType);
}

// Fills the list and the delivery pages for report mode. The steps build on each other: formats
// and file name first, then the stored settings, the format change, the separation pages, the
// portal fields and finally the robot's adjustments.
void TfrmnpqExport::Configurar2() {
    cmbType->Items()->Clear();
    if (PowerQuery != nullptr && PowerQuery->DataModel() != nullptr) {
        PowerQuery->DataModel()->ListExportFormats(cmbType->Items());
    }
    if ((PowerQuery != nullptr && PowerQuery->IsReport) || Preview != nullptr) {
        // Here the definition being a report is not enough: the preview must also support the
        // format.
        if (Preview != nullptr && Preview->SupportsExportType(nrwexNHZ)) {
            AddItem(QStringLiteral("Pemtor (*.nhz)"), 0, true);
        }
        TnpqPowerParam* Params = PowerQuery != nullptr ? PowerQuery->Params() : PowerParam;
        // Separation is offered only when the parameter set has separators, and it then starts
        // switched on. Otherwise the box is cleared and disabled, so nothing can ask for separated
        // files.
        const bool Separa = Params != nullptr && Params->GetSeparadoresCount() > 0;
        nCheckBoxSeperar->SetChecked(Separa);
        nCheckBoxSeperar->SetEnabled(Separa);
    } else {
        nCheckBoxSeperar->SetChecked(false);
        nCheckBoxSeperar->SetEnabled(false);
    }
    // The two data formats read rows straight from the dataset, so they are listed only while it
    // is open. The name taken here gives way to the preview's title further down.
    if (PowerQuery != nullptr && PowerQuery->DataQuery() != nullptr && PowerQuery->DataQuery()->Active()) {
        AddItem(QStringLiteral("Delimitado por ponto e vírgula (dados) (*.csv)"), 0, true);
        AddItem(QStringLiteral("Delimitado por tabulação (dados) (*.tab)"), 0, true);
        FNomeArquivo = PowerQuery->ReportName;
    }
    if (Preview != nullptr) {
        for (Integer T = nrwexRtf; T <= nrwexRtfPuro; ++T) {
            const auto Type = static_cast<TnrwExportType>(T);
            TnrwExportClass Class = nrwExportClass(Type);
            if (Class != nullptr && Preview->SupportsExportType(Type)) {
                // The tag npqexRtf + T names the format directly. The preview may offer an
                // extension that a data format also has, such as csv, and the tag keeps the two
                // apart.
                AddItem(Class->GetDesc() + QStringLiteral(" (*.") + Class->GetExt() + u')', npqexRtf + T,
                        true);
            }
        }
        // Dots in the title become underscores, so "Folha 1.2" gives "Folha 1_2" and no part of
        // the title can pass for a file extension.
        FNomeArquivo = Preview->GetTitulo().replace(u'.', u'_');
    }
    // Needs the finished list, since the stored position is checked against its count, and the
    // final FNomeArquivo, which it appends to the stored folder.
    LerConfiguracao();
    cmbTypeChange(cmbType);
    // Shows the pages that match the box set above and, through SetarTipoEnvio, opens the page of
    // the requested kind.
    nCheckBoxSeperarClick(nCheckBoxSeperar);
    if (Preview != nullptr && npqEnvioPortal::PortalDisponivel()) {
        const TnrwTipoEnvio Kind = TipoEnvio;
        // SetTipo, SetAssunto and SetDescricao find their pages through TipoEnvio, so the field
        // takes each portal kind in turn to fill both pairs of pages.
        for (TnrwTipoEnvio K : {nrwtePapira, nrwteNexalo}) {
            TipoEnvio = K;
            const TnTipoPreenchimento Inicial = GetTipoInicial();
            SetTipo(K == nrwtePapira ? Inicial.Categoria : Inicial.Nexalo);
            SetAssunto(Preview->GetTitulo(), true);
            SetDescricao(DescricaoInicial());
        }
        // Puts the requested kind back before ConfigurarEnvioPapira, which decides by TipoEnvio
        // what to fix in the fields.
        TipoEnvio = Kind;
    }
    ConfigurarEnvioPapira();
}

void TfrmnpqExport::SelecionarPagina(TnrwTipoEnvio ATipo) {
    for (Integer I = 0; I < PageControlTipo->PageCount(); ++I) {
        TTabSheet* Page = PageControlTipo->Pages(I);
        // The normal and the separated page of a kind share a tag, so visibility tells which of
        // them is in use. If none is visible, the active page stays.
        if (Page->Tag() == ATipo && Page->TabVisible()) {
            PageControlTipo->SetActivePage(Page);
            return;
        }
    }
}

// Derives FileType from the selected item and enables the controls that apply to it. The export
// options go back to their defaults on each call, so a password entered for one format is not
// carried over to the next.
void TfrmnpqExport::cmbTypeChange(TObject*) {
    optNames = true;
    optPassword.clear();
    optPodeExportar = true;
    const Integer Index = cmbType->ItemIndex();
    if (Index < 0) {
        FileType = npqExportUnknown;
        return;
    }
    const Integer Tag = ItemTag(cmbType, Index);
    const QString Extension = GetExtension().mid(2);
    // Tags below npqexRtf mean that the extension decides; from there on the tag is the type
    // itself. A csv item with tag 0 gives npqExportComma, while the preview's csv item keeps the
    // type in its tag.
    FileType = Tag < npqexRtf ? TypeOfExtension(Extension.toLower(), cmbType->Items()->Strings(Index))
                              : static_cast<TnpqExportType>(Tag);
    if (FileType == npqExportUnknown) {
        ShowError(
            QStringLiteral("Erro: Não foi possível traduzir a extensão de arquivo %1 para um formato de "
                           "arquivo conhecido.")
                .arg(Extension.toUpper()));
        return;
    }
    // The options dialog serves just these four types; for the others its button is disabled.
    cmdOptions->SetEnabled(FileType == npqExportComma || FileType == npqExportN || FileType == npqExportTab ||
                           FileType == npqExportText);
    // Skipping header and footer lines applies to the preview's HTML, text and CSV output; the
    // boxes keep their numbers when disabled.
    const bool Lines = FileType == npqexHtml || FileType == npqexTxt || FileType == npqexCSV;
    for (TControl* C : std::initializer_list<TControl*>{LabelLinhas, LabelCab, EditIgnorarCabecalho, LabelRod,
                                                        EditIgnorarRodape}) {
        C->SetEnabled(Lines);
    }
}

// ---- Options, file chooser, help and keys ----------------------------------------------------------

void TfrmnpqExport::cmdOptionsClick(TObject*) {
    // The dialog works on copies of the three options. They are written back only after mrOk, so
    // Cancel leaves the current choice as it was.
    std::unique_ptr<TfrmnpqOptions> Options(rtl::CreateForm<TfrmnpqOptions>(nullptr));
    Options->chkNames->SetChecked(optNames);
    Options->txtPassword->SetText(optPassword);
    // The confirmation starts with the same password, so the two boxes agree when the user changes
    // something else and accepts.
    Options->txtConfirm->SetText(optPassword);
    Options->CheckBoxPodeExportar->SetChecked(optPodeExportar);
    Options->SetFormat(FileType);
    if (Options->ShowModal() != mrOk) {
        return;
    }
    optNames = Options->chkNames->Checked();
    optPassword = Options->txtPassword->Text();
    optPodeExportar = Options->CheckBoxPodeExportar->Checked();
}

void TfrmnpqExport::cmdDialogClick(TObject*) {
    const QString Pattern = GetExtension();
    // With no name typed yet, the chooser starts from the pattern, for example "*.csv".
    QString Name = txtFileName->Text().trimmed().isEmpty() ? Pattern : txtFileName->Text();
    const QString Caption =
        cmbType->ItemIndex() >= 0 ? cmbType->Items()->Strings(cmbType->ItemIndex()) : QString();
    // Caption and pattern alternate, separated by bars: "Tab Delimited (*.tab)|*.tab|Arquivar Tudo
    // (*.*)|*.*".
    const QString Filter =
        Caption + u'|' + Pattern + u'|' + QStringLiteral("Arquivar Tudo") + QStringLiteral(" (*.*)|*.*");
    if (nUtilArquivo::SelecionarArquivo(Name, Filter, Pattern, QStringLiteral("Selecionar Nome de Arquivo"),
                                        QString(), true)) {
        txtFileName->SetText(Name.toLower());
    }
}

void TfrmnpqExport::cmdHelpClick(TObject*) {
    nUtilHelp::AbrirAjuda(HelpTopic);
}

// Setting Key to 0 marks the key as handled, so the focused control does not act on it as well.
void TfrmnpqExport::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_F1) {
        Key = 0;
        cmdHelpClick(cmdHelp);
    } else if (Key == VK_RETURN && Shift.Empty()) {
        Key = 0;
        cmdOKClick(cmdOK);
    } else if (Key == 'Q' && Shift == TShiftState{ssCtrl}) {
        Key = 0;
        // The shortcut respects the disabled state; otherwise it could ask for separation in a
        // report that has no separators.
        if (nCheckBoxSeperar->Enabled()) {
            nCheckBoxSeperar->SetChecked(!nCheckBoxSeperar->Checked());
        }
    }
}

void TfrmnpqExport::txtFileNameKeyUp(TObject*, Word& Key, TShiftState Shift) {
    // Alt+Down opens the chooser, the usual key for dropping down a list.
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        Key = 0;
        cmdDialogClick(cmdDialog);
    }
}

// ---- OK ----------------------------------------------------------------------------------------------

QString TfrmnpqExport::FileName() const {
    return txtFileName->Text();
}

// Completes the typed name and makes room for the export: it adds extension and folder, moves an
// existing file aside and tries to create the target. On true, FArquivoAnterior and
// FArquivoSubstituido tell ResolverArquivoAnterior what to delete or bring back; on false, no file
// has been left aside.
bool TfrmnpqExport::ValidarArquivo() {
    QString Name = txtFileName->Text();
    if (Name.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Erro: Nome de arquivo pode ser atribuído."));
        return false;
    }
    const QString Pattern = GetExtension();
    if (!Pattern.isEmpty()) {
        const QString Extension = Pattern.mid(1);
        // The added "$" marks the end of the text, which turns the search into a case-blind test
        // of the ending. "Dados.CSV" stays as it is, while "dados.csv.bak" becomes
        // "dados.csv.bak.csv".
        if (!(Name.toUpper() + u'$').contains(Extension.toUpper() + u'$')) {
            Name += Extension.toLower();
        }
    }
    // A name without any slash is placed in the program folder.
    if (!Name.contains(u'/')) {
        Name = QDir(rtl::ProgramFolder()).filePath(Name);
    }
    // The completed name goes back into the box, because Confirmado and Confirmado2 read it from
    // there through FileName.
    txtFileName->SetText(Name);
    const QFileInfo Info(Name);
    // Stays empty when no file is being replaced; the code below and ResolverArquivoAnterior take
    // that as nothing to restore.
    QString Aside;
    if (Info.exists()) {
        if (npqUtil::ShowMessageDlg(QStringLiteral("O arquivo %1 já existe. \r\rVocê quer substituir-lo?")
                                        .arg(Info.fileName().toUpper()),
                                    mtConfirmation, mbYesNo) != mrYes) {
            return false;
        }
        // The old file waits beside the target until the export has ended.
        Aside = Info.absoluteFilePath() + QStringLiteral(".anterior~");
        // Looks for a free name, so that a file kept from an earlier run is not touched:
        // ".anterior~" first, then ".anterior1~", ".anterior2~" and so on.
        for (int N = 1; QFileInfo::exists(Aside); ++N) {
            Aside = Info.absoluteFilePath() + QStringLiteral(".anterior%1~").arg(N);
        }
        // A folder of that name is refused before the rename is tried. Renaming instead of
        // deleting keeps the old content until the outcome is known.
        if (Info.isDir() || !QFile::rename(Info.absoluteFilePath(), Aside)) {
            ShowError(QStringLiteral("Erro: O arquivo existente %1 não pode ser apagado")
                          .arg(Info.absoluteFilePath().toUpper()));
            return false;
        }
    }
    // The folder must take a file.
    QFile Probe(Name);
    if (!Probe.open(QIODevice::WriteOnly | QIODevice::Text)) {
        // When the file cannot be created, a folder that does not exist is told apart from other
        // causes, which are all reported as denied access.
        const QString Reason = !QFileInfo(Info.absolutePath()).isDir()
                                   ? QStringLiteral("O sistema não pode encontrar o caminho especificado.")
                                   : QStringLiteral("Acesso negado.");
        // Nothing will be exported, so the old file gets its name back before the message is
        // shown.
        if (!Aside.isEmpty()) {
            QFile::rename(Aside, Info.absoluteFilePath());
        }
        ShowError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Name, Reason));
        return false;
    }
    Probe.close();
    // The trial file goes away again, so the export finds no file at the target.
    Probe.remove();
    // Recorded only now that all checks have passed; the failing paths above have already put
    // things back themselves.
    FArquivoAnterior = Aside;
    FArquivoSubstituido = Aside.isEmpty() ? QString() : Info.absoluteFilePath();
    return true;
}

// Checks what the active page needs and then closes the dialog with mrOk. The file page has its
// name completed and tested, the portal pages have their required fields checked, and the e-mail
// pages are accepted as they are.
void TfrmnpqExport::cmdOKClick(TObject*) {
    TTabSheet* Page = PageControlTipo->ActivePage();
    if (Page == TabSheetFileName && !ValidarArquivo()) {
        return;
    }
    if (Page == TabSheetPapira || Page == TabSheetPapiraSep || Page == TabSheetNexalo ||
        Page == TabSheetNexaloSep) {
        try {
            // Reports an unfilled required field by throwing; the message is shown and the dialog
            // stays open for the user to complete it.
            nUtilFrame::ValidarControlsFraObrigatorios(Page);
        } catch (const Exception& E) {
            ShowError(E.Message());
            return;
        }
    }
    SetModalResult(mrOk);
}

// Ends what ValidarArquivo began, once the export's result is known. Both names are cleared at the
// end, so a second call does nothing.
void TfrmnpqExport::ResolverArquivoAnterior(bool Sucesso) {
    if (FArquivoAnterior.isEmpty()) {
        return;
    }
    if (Sucesso) {
        QFile::remove(FArquivoAnterior);
    } else {
        // The incomplete output is removed first because QFile::rename does not overwrite an
        // existing file.
        QFile::remove(FArquivoSubstituido);
        QFile::rename(FArquivoAnterior, FArquivoSubstituido);
    }
    FArquivoAnterior.clear();
    FArquivoSubstituido.clear();
}

// ---- Export ------------------------------------------------------------------------------------------

bool TfrmnpqExport::Exportar(const QString& AFile, bool AReportMode) {
    TnpqExportType Type = FileType;
    // A separated nhz is the preview's work: with npqexNHZ the type no longer matches the
    // npqExportN branch, whose ExportReport calls take no separation flag.
    if (AReportMode && Type == npqExportN && nCheckBoxSeperar->Checked()) {
        Type = npqexNHZ;
    }
    if (Type == npqExportUnknown) {
        return false;
    }
    if (IsTableFormat(Type)) {
        return PowerQuery != nullptr && PowerQuery->ExportTable(AFile, Type, true);
    }
    // The definition writes the report when there is one. The preview is asked only in report mode
    // and without a definition.
    if (Type == npqExportN) {
        if (PowerQuery != nullptr) {
            return PowerQuery->ExportReport(AFile, optPassword, optPodeExportar);
        }
        return AReportMode && Preview != nullptr &&
               Preview->ExportReport(AFile, optPassword, optPodeExportar);
    }
    if (IsPreviewFormat(Type)) {
        // Preview formats need the preview itself, so query mode cannot write them.
        if (!AReportMode || Preview == nullptr) {
            return false;
        }
        // Subtracting npqexRtf undoes the addition made when the item was listed and gives back
        // the preview's own export type.
        return Preview->PrintReportTo(static_cast<TnrwExportType>(Type - npqexRtf), AFile,
                                      nCheckBoxSeperar->Checked(), IntegerOf(EditIgnorarCabecalho),
                                      IntegerOf(EditIgnorarRodape), false);
    }
    // What is left goes to the delimited-text writer, which takes comma and tab and reports other
    // formats with a message.
    return npqFile1::ExportRecordsToText(PowerQuery, AFile, Type, optNames, true);
}

bool TfrmnpqExport::Confirmado() {
    bool Result = false;
    try {
        // Query mode: Exportar gets false, so the preview formats are refused.
        Result = Exportar(FileName(), false);
    } catch (...) {
        // A replaced file must come back on an exception too, before it travels on to the caller.
        ResolverArquivoAnterior(false);
        throw;
    }
    ResolverArquivoAnterior(Result);
    return Result;
}

void TfrmnpqExport::LerConfiguracao() {
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
    const QString Folder = Ini->ReadString(Section, QStringLiteral("Diretorio"), rtl::ProgramFolder());
    // The stored folder plus the report's name, still without an extension; ValidarArquivo adds
    // the one of the selected format.
    txtFileName->SetText(rtl::IncludeTrailingPathDelimiter(Folder) + FNomeArquivo);
    const Integer Tipo = Ini->ReadInteger(Section, QStringLiteral("Tipo"), 0);
    // The setting is a position in the list, not a format. A number beyond the current list falls
    // back to the first item.
    cmbType->SetItemIndex(Tipo >= 0 && Tipo < cmbType->Items()->Count() ? Tipo : 0);
    EditEmail->SetText(Ini->ReadString(Section, QStringLiteral("Emails"), QString()));
    QString Text = Ini->ReadString(Section, QStringLiteral("EmailTexto"), QString());
    MemoTextoEmail->Lines()->SetText(Text.replace(LineBreak, QStringLiteral("\r\n")));
}

void TfrmnpqExport::GravarConfiguracao() {
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
    // Stores the folder alone; the name is taken from the report at the next run.
    Ini->WriteString(Section, QStringLiteral("Diretorio"), QFileInfo(txtFileName->Text()).absolutePath());
    Ini->WriteInteger(Section, QStringLiteral("Tipo"), cmbType->ItemIndex());
    Ini->WriteString(Section, QStringLiteral("Emails"), EditEmail->Text());
    QStringList Lines;
    for (Integer I = 0; I < MemoTextoEmail->Lines()->Count(); ++I) {
        Lines << MemoTextoEmail->Lines()->Strings(I);
    }
    Ini->WriteString(Section, QStringLiteral("EmailTexto"), Lines.join(LineBreak));
    // The ini object works in memory, so nothing reaches the disk before this call.
    nUtilArquivo::GravarIni(*Ini);
}

// Report mode after OK: stores the settings, exports, settles the replaced file and then sends if
// the active page is not the file page. Preview must be set. The answer tells whether the export
// worked, even if the sending that follows fails.
bool TfrmnpqExport::Confirmado2() {
    bool Result = false;
    try {
        TipoEnvio = static_cast<TnrwTipoEnvio>(PageControlTipo->ActivePage()->Tag());
        // Must come before txtFileName takes the temporary name below; otherwise the temporary
        // folder would be stored as the user's export folder.
        GravarConfiguracao();
        QString File = FileName();
        // The name is the title, the tick count and the extension: "Balancete", 81234 and "*.pdf"
        // give "Balancete81234.pdf". The count keeps repeated sends of one report from sharing a
        // name.
        if (TipoEnvio != nrwteArquivo) {
            // A send never writes into the file page's folder.
            File = rtl::IncludeTrailingPathDelimiter(Preview->GetTempPath(QString(), nrwTempRequired)) +
                   Preview->GetTitulo() + QString::number(rtl::GetTickCount()) + GetExtension().mid(1);
            // Enviar is given FileName() further down, so the box must hold the path that was
            // really written.
            txtFileName->SetText(File);
        }
        Result = Exportar(File, true);
    } catch (const Exception& E) {
        // The replaced file is restored and the preview told that the work has ended before the
        // message box appears and waits for the user.
        ResolverArquivoAnterior(false);
        Preview->SendingFinished();
        ShowError(E.Message());
        return false;
    } catch (...) {
        ResolverArquivoAnterior(false);
        Preview->SendingFinished();
        throw;
    }
    // Settled before sending, because the fate of the old file depends on the export alone.
    ResolverArquivoAnterior(Result);
    if (Result && TipoEnvio != nrwteArquivo) {
        // A failed send leaves the files in the temporary folder; the answer stays the export's.
        try {
            Enviar(FileName());
        } catch (const Exception& E) {
            Preview->SendingFinished();
            ShowError(E.Message());
            return Result;
        }
    }
    Preview->SendingFinished();
    return Result;
}

// ---- Runs ----------------------------------------------------------------------------------------------

bool TfrmnpqExport::ExecutarDialogo() {
    bool Answered = false;
    // In automatic execution the command line can answer for the user. Exp with a file name, mail
    // with an address, or TipoArq each suffices to skip the dialog; separar only ticks the box and
    // still lets the dialog open.
    if (nActionList_U::EmAutoExecucao) {
        if (TipoEnvio == nrwteArquivo) {
            const QString File = nUtilArquivo::GetCmdLineArg(QStringLiteral("Exp"), SwitchChars, u':');
            if (!File.isEmpty()) {
                txtFileName->SetText(File);
                Answered = true;
            }
        } else if (TipoEnvio == nrwteEmail) {
            const QString Mail = nUtilArquivo::GetCmdLineArg(QStringLiteral("mail"), SwitchChars, u':');
            if (!Mail.isEmpty()) {
                EditEmail->SetText(Mail);
                Answered = true;
            }
        }
        if (nUtilArquivo::FindCmdLineSwitch(QStringLiteral("separar"), SwitchChars, true)) {
            nCheckBoxSeperar->SetChecked(true);
        }
        const QString Tipo = nUtilArquivo::GetCmdLineArg(QStringLiteral("TipoArq"), SwitchChars, u':');
        if (!Tipo.isEmpty()) {
            bool Ok = false;
            const Integer Index = Tipo.trimmed().toInt(&Ok);
            // Takes the zero-based position shown at the end of the captions. Text that is no
            // number, or one outside the list, selects the first item.
            cmbType->SetItemIndex(Ok && Index >= 0 && Index < cmbType->Items()->Count() ? Index : 0);
            cmbTypeChange(cmbType);
            Answered = true;
        }
    }
    if (Answered) {
        // The dialog is not shown, so cmdOKClick and its checks do not run: the name from Exp is
        // used exactly as given, without an added extension or a question about replacing.
        SetModalResult(mrOk);
        return true;
    }
    return ShowModal() == mrOk;
}

bool TfrmnpqExport::ShowExportDialog(TnpqPowerQuery* APowerQuery) {
    // Set before Configurar, which reads the definition to build the format list.
    PowerQuery = APowerQuery;
    Configurar();
    if (ShowModal() != mrOk) {
        return false;
    }
    return Confirmado();
}

bool TfrmnpqExport::ShowExportDialog2(TnpqPowerQuery* APowerQuery, IReportPreview* APreview,
                                      TnpqPowerParam* APowerParam, TnrwTipoEnvio ATipoEnvio) {
    // Configurar2 allows for an absent preview in places, but Confirmado2 and Enviar use it
    // without asking, so the run stops here.
    if (APreview == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A exportação do relatório precisa da visualização"));
    }
    PowerParam = APowerParam;
    PowerQuery = APowerQuery;
    Preview = APreview;
    TipoEnvio = ATipoEnvio;
    // Drops the name of an earlier run, so that it cannot return when neither the definition nor
    // the title supplies one.
    FNomeArquivo.clear();
    Configurar2();
    // The parameters fill the recipient fields once in the form's life, so a recipient changed by
    // the user is not overwritten at the next run.
    if (!FParametrosAplicados) {
        FParametrosAplicados = true;
        AplicarParametros();
    }
    if (!ExecutarDialogo()) {
        return false;
    }
    return Confirmado2();
}

// ---- Delivery pages ---------------------------------------------------------------------------------

namespace {
// These captions are also the keys by which Campo finds a frame on a page, so creation and lookup
// must go on using the same constants.
const QString CaptionTipo = QStringLiteral("Tipo");
const QString CaptionExpira = QStringLiteral("Expira em");
const QString CaptionAssunto = QStringLiteral("Assunto");
const QString CaptionDescricao = QString::fromUtf8("Descrição");
const QString CodigoFuncContr = QStringLiteral("CODIGOFUNCCONTR");
const QString ColunaNome = QStringLiteral("NomeDescricao");
const QString ColunaAtributos = QStringLiteral("Atributos");
const QString ColunaEmail = QStringLiteral("Email");
// The module number, as PegarModuloAtual gives it, in which the Nexalo pages are offered.
constexpr Integer ModuloNexalo = 2;
const QString AvisoNexalo = QString::fromUtf8(
    "PARA PUBLICAÇÃO DOS DOCUMENTOS NO MÓDULO NEXALO, É NECESSÁRIO MARCAR AS OPÇÕES DE SEPARAR NO CHECK "
    "BOX: EMPRESA - FILIAL - CONTRATO DE EMPREGADO");

TLabel* NewAviso(TForm* Form, TTabSheet* Page, const char* Name, Integer& Top) {
    auto* Label = NewControl<TLabel>(Form, Page, Name, 4, Top, 350, 40);
    Label->SetWordWrap(true);
    Label->SetCaption(AvisoNexalo);
    Label->Font()->SetColor(clRed);
    // Top is the caller's running position; moving it past the notice puts the next frame below
    // it.
    Top += 40;
    return Label;
}

// The selection's parameters when the connection module has a selection module.
TParams* ParamsSelecao() {
    // Each link from the connection to the selection may be absent; the result is then nil and
    // PreencherChave leaves the field alone.
    if (nDMConexao_U::nDMConexao == nullptr) {
        return nullptr;
    }
    auto* Sel = dynamic_cast<TnDMSelecao*>(nDMConexao_U::nDMConexao->DMSelecao());
    return Sel != nullptr && Sel->nSelecao != nullptr ? Sel->nSelecao->Params() : nullptr;
}

// Joins the lines with CR LF between them and none after the last, so text can be appended
// directly, as Enviar does.
QString TextoDaLista(const TStrings* Lines) {
    QStringList L;
    for (Integer I = 0; I < Lines->Count(); ++I) {
        L << Lines->Strings(I);
    }
    return L.join(QStringLiteral("\r\n"));
}
}  // namespace

// Names the dictionary fields that identify a recipient, parted by ";" for the callers to split.
// The product is tested first: product 2 with module 7 gives CodigoPessoaFin, not CodigoCliente.
QString TfrmnpqExport::DicionarioSep(Integer AProduto, Integer AModulo) {
    if (AProduto == 2) {
        return QStringLiteral("CodigoPessoaFin");
    }
    if (AModulo == 7 || AModulo == 76 || AModulo == 77) {
        return QStringLiteral("CodigoCliente");
    }
    return QStringLiteral("CodigoEmpresa;CodigoEstab");
}

QString TfrmnpqExport::DicionarioSep() {
    return DicionarioSep(static_cast<Integer>(nUtil::PegarProduto()),
                         static_cast<Integer>(nUtilModulo::PegarModuloAtual()));
}

bool TfrmnpqExport::EhModuloNexalo() {
    return static_cast<Integer>(nUtilModulo::PegarModuloAtual()) == ModuloNexalo;
}

// Finds a frame by its caption. Callers must expect nil: pages without frames exist when the
// portal is not available, and the expiry frame is created only in some cases.
TnFraControle* TfrmnpqExport::Campo(TTabSheet* APage, const QString& ACaption) {
    return APage == nullptr ? nullptr : nUtilFrame::AcharControlePorLegenda(APage, ACaption, nullptr);
}

// Fills a key frame from the selection parameter of the same name. Only the branch code has a
// default when that parameter does not exist. The frame must have a field.
void TfrmnpqExport::PreencherChave(TnFraControle* AFra) {
    TParams* Sel = ParamsSelecao();
    if (Sel == nullptr) {
        return;
    }
    const QString Name = AFra->Field()->FieldName();
    if (TParam* P = Sel->FindParam(Name)) {
        AFra->SetText(P->AsString());
        return;
    }
    if (Name.compare(QStringLiteral("CodigoEstab"), Qt::CaseInsensitive) != 0) {
        return;
    }
    // Outside the Nexalo module a branch that was not selected is taken to be branch 1.
    if (!EhModuloNexalo()) {
        AFra->SetText(QStringLiteral("1"));
        return;
    }
    TParam* Empresa = Sel->FindParam(QStringLiteral("CodigoEmpresa"));
    bool Ok = false;
    // The code goes into the SQL text as a number, never as typed text; anything that is no number
    // becomes 0.
    const qlonglong Codigo = Empresa != nullptr ? Empresa->AsString().trimmed().toLongLong(&Ok) : 0;
    const QString Sql =
        QStringLiteral(" SELECT 1    FROM ESTAB   WHERE CODIGOEMPRESA = %1     AND CODIGOESTAB > 1 ")
            .arg(Ok ? Codigo : 0);
    TDataSet* D = nUtilDB::AbrirSQL(Sql, QVariant());
    const bool Outro = !D->IsEmpty();
    nUtilDB::LiberarDataSet(D);
    // Branch 1 is filled in only if the company has no branch above 1. With several, the field
    // stays empty and the user must choose.
    if (!Outro) {
        AFra->SetText(QStringLiteral("1"));
    }
}

// Builds the frames of one portal page from top to bottom. Top and ALabelWidth are passed along
// from frame to frame; the final label width is then used to align them all and goes back to the
// caller.
void TfrmnpqExport::CriarPaginaPortal(TTabSheet* APage, bool ANexalo, bool ASeparada, Integer& ALabelWidth) {
    Integer Top = 4;
    if (ANexalo) {
        (ASeparada ? LabelAvisoNexaloSep : LabelAvisoNexalo) =
            NewAviso(this, APage, ASeparada ? "LabelAvisoNexaloSep" : "LabelAvisoNexalo", Top);
    }
    auto Add = [&](const QString& Caption, TnTipoControle Kind, TFieldType Type, Integer Width,
                   const QString& Dic) {
        TnFraControle* Fra = nUtilFrame::CriarFraCtrlND(Caption, Kind, Type, Width, this, APage, ALabelWidth,
                                                        Top, alNone, QString(), Dic, QString(), 2, -1);
        // AplicarParametros and BtnTrocarDestinatarioClick go through this list, so a frame added
        // in another way would miss both the parameter values and the unlocking.
        FFraList.push_back(Fra);
        return Fra;
    };
    TnFraControle* Tipo = Add(CaptionTipo, ntcComboBox, ftString, 30, QString());
    Tipo->SetOnButtonClick(MakeEvent(this, &TfrmnpqExport::AtualizarTipoClick));
    // The expiry date exists only on the Papira pages and only when VersaoPortal gives 1;
    // elsewhere GetPapiraData finds no frame and returns 0.
    if (!ANexalo && npqEnvioPortal::VersaoPortal() == 1) {
        Add(CaptionExpira, ntcEdit, ftDate, 10, QStringLiteral("DICDATA"));
    }
    TnFraControle* Assunto = Add(CaptionAssunto, ntcEdit, ftString, 60, QStringLiteral("DICTEXTO"));
    // Without the dictionary's entry the field would be a default string of 20 characters and cut
    // the subject (a title plus the tax group's name).
    if (nUtilDicionario::FieldsClassInfo()->FindField(QStringLiteral("DICTEXTO")) == nullptr &&
        Assunto->Field() != nullptr && Assunto->Field()->DataType() == ftString && Assunto->Field()->Size() < 255) {
        Assunto->Field()->SetSize(255);
        Assunto->Configurar();
    }
    Add(CaptionDescricao, ntcMemo, ftMemo, 300, QStringLiteral("DICMEMO"));
    // A separated page has no key frames, because its recipients come from the destination table.
    if (!ASeparada) {
        QStringList Keys = DicionarioSep().split(u';');
        if (ANexalo) {
            // The employee's contract comes on top of the usual keys: CodigoEmpresa;CodigoEstab
            // makes three frames on the Nexalo page.
            Keys << CodigoFuncContr;
        }
        for (const QString& Key : Keys) {
            TnFraControle* Fra = Add(QString(), ntcEdit, ftString, -1, Key);
            PreencherChave(Fra);
        }
    }
    nUtilFrame::AlinharControlsFra(APage, ALabelWidth);
}

// Puts the button that opens the destination table below the page's last control. It belongs at
// the end of building a page, since the position is taken from what is already there.
void TfrmnpqExport::CriarBotaoDestino(TTabSheet* APage, TButton*& AButton) {
    Integer Top = 8;
    // A last frame at top 90 with height 21 puts the button at 116. The separated e-mail page is
    // empty at this point, so its button stays at 8, above the memo that moves in later at 40.
    if (APage->ControlCount() > 2) {
        const TControl* Last = APage->Controls(APage->ControlCount() - 1);
        Top = Last->Top() + Last->Height() + 5;
    }
    const QString Caption = QStringLiteral("Configurar destinos");
    AButton = NewControl<TButton>(this, APage, "", 0, Top, 100, 25);
    AButton->SetCaption(Caption);
    AButton->SetWidth(QFontMetrics(AButton->Font()->ToQFont()).horizontalAdvance(Caption) + 10);
    // Centres the button in the page control less 8 pixels of border: with a width of 370 and a
    // button of 120 it lands at 121.
    AButton->SetLeft((PageControlTipo->Width() - 8 - AButton->Width()) / 2);
    AButton->OnClick = MakeEvent(this, &TfrmnpqExport::DoConfigDestino);
}

void TfrmnpqExport::CriarPaginas() {
    const bool Portal = npqEnvioPortal::PortalDisponivel();
    const bool Nexalo = Portal && EhModuloNexalo();
    TabSheetPapira->SetTabVisible(Portal);
    TabSheetNexalo->SetTabVisible(Nexalo);
    // The normal page sets the label width of its kind; the separated twin ends in the button.
    auto Par = [this](TTabSheet* Normal, TTabSheet* Separada, bool ANexalo, Integer& AMax, TButton*& ABotao) {
        Integer LW = 0;
        CriarPaginaPortal(Normal, ANexalo, false, LW);
        // Kept for AtualizarTipo, which aligns the type list again after its items have been
        // loaded.
        AMax = LW;
        Integer LWSep = 0;
        CriarPaginaPortal(Separada, ANexalo, true, LWSep);
        CriarBotaoDestino(Separada, ABotao);
    };
    if (Portal) {
        Par(TabSheetPapira, TabSheetPapiraSep, false, FMaxWidth, BtnDestinoPapira);
    }
    if (Nexalo) {
        Par(TabSheetNexalo, TabSheetNexaloSep, true, FMaxWidthNexalo, BtnDestinoNexalo);
    }
    // E-mail needs no portal, so its separated page gets the button in any case.
    CriarBotaoDestino(TabSheetEmailSep, BtnDestinoEmail);
}

// Swaps each delivery page with its separated twin and returns to the page of the current kind. It
// also serves as the common refresh at the end of Configurar2.
void TfrmnpqExport::nCheckBoxSeperarClick(TObject*) {
    // Hiding the active page may move the page control elsewhere; the kind stays.
    const TnrwTipoEnvio Kind = TipoEnvio;
    const bool Sep = nCheckBoxSeperar->Checked();
    // One memo serves both e-mail pages and moves to the visible one, so the text survives the
    // change.
    MemoTextoEmail->SetParent(Sep ? TabSheetEmailSep : TabSheetEmail);
    TabSheetEmail->SetTabVisible(!Sep);
    TabSheetEmailSep->SetTabVisible(Sep);
    const bool Portal = npqEnvioPortal::PortalDisponivel();
    TabSheetPapira->SetTabVisible(Portal && !Sep);
    TabSheetPapiraSep->SetTabVisible(Portal && Sep);
    const bool Nexalo = Portal && EhModuloNexalo();
    TabSheetNexalo->SetTabVisible(Nexalo && !Sep);
    TabSheetNexaloSep->SetTabVisible(Nexalo && Sep);
    SetarTipoEnvio(Kind);
}

// Opens the page of a kind by its number in the constructor's creation order. Papira is 3, and
// with separation 4; the file page has no twin and stays 0.
void TfrmnpqExport::SetarTipoEnvio(TnrwTipoEnvio ATipo) {
    Integer Index = 0;
    switch (ATipo) {
        case nrwteEmail:
            Index = 1;
            break;
        case nrwtePapira:
            Index = 3;
            break;
        case nrwteNexalo:
            Index = 5;
            break;
        default:
            Index = 0;
            break;
    }
    if (Index > 0 && nCheckBoxSeperar->Checked()) {
        ++Index;
    }
    PageControlTipo->SetActivePage(PageControlTipo->Pages(Index));
    // Runs the page change by hand, so that TipoEnvio, the destination table and the type list are
    // brought up to date for the page just selected.
    PageControlTipoChange(PageControlTipo);
}

TnrwTipoEnvio TfrmnpqExport::PegarTipoEnvio() const {
    return static_cast<TnrwTipoEnvio>(PageControlTipo->ActivePage()->Tag());
}

// Prepares the page that has become active. TipoEnvio must be set first, since the steps after it
// choose their table, type list and fields by it.
void TfrmnpqExport::PageControlTipoChange(TObject*) {
    TTabSheet* Page = PageControlTipo->ActivePage();
    TipoEnvio = PegarTipoEnvio();
    // Builds the destination table on the first visit to a kind; AjustarCamposEnvioRobo later
    // reads its attributes when separation is on.
    ConfigurarDestino();
    BtnTrocarDestinatario->SetVisible(false);
    if (Page == TabSheetPapira || Page == TabSheetNexalo) {
        AtualizarTipo(Campo(Page, CaptionTipo), false);
        BtnTrocarDestinatario->SetVisible(true);
        if (Page == TabSheetNexalo) {
            // The subject may have been locked by a parameter or a robot setting; on this page it
            // can be edited.
            if (TnFraControle* A = Campo(Page, CaptionAssunto)) {
                A->SetEnabled(true);
            }
        }
    } else if (Page == TabSheetPapiraSep || Page == TabSheetNexaloSep) {
        AtualizarTipo(Campo(Page, CaptionTipo), false);
    }
    // Comes last because it may replace the type and subject and lock the format list.
    ConfigurarEnvioPapira();
}

TTabSheet* TfrmnpqExport::GetTabTipo() const {
    // Any kind other than Papira gives the Nexalo page, so TipoEnvio has to hold a portal kind
    // before the portal getters and setters are used.
    return TipoEnvio == nrwtePapira ? TabSheetPapira : TabSheetNexalo;
}

TTabSheet* TfrmnpqExport::GetTabSepTipo() const {
    return TipoEnvio == nrwtePapira ? TabSheetPapiraSep : TabSheetNexaloSep;
}

TTabSheet* TfrmnpqExport::GetTabSheet() const {
    // The getters read the page the user sees, while the setters below write to both pages of the
    // pair.
    return nCheckBoxSeperar->Checked() ? GetTabSepTipo() : GetTabTipo();
}

QString TfrmnpqExport::GetAssunto() const {
    TnFraControle* F = Campo(GetTabSheet(), CaptionAssunto);
    return F != nullptr ? F->Text() : QString();
}

QString TfrmnpqExport::GetDescricao() const {
    TnFraControle* F = Campo(GetTabSheet(), CaptionDescricao);
    return F != nullptr ? F->Text() : QString();
}

QString TfrmnpqExport::GetTipo() const {
    TnFraControle* F = Campo(GetTabSheet(), CaptionTipo);
    return F != nullptr ? F->Text() : QString();
}

double TfrmnpqExport::GetPapiraData() const {
    TnFraControle* F = Campo(GetTabSheet(), CaptionExpira);
    // Returns 0 when the page has no expiry frame.
    return F != nullptr ? static_cast<double>(F->AsDateDef()) : 0;
}

// Writes the subject to both pages of the current kind, so it stays the same when separation is
// switched. Dots and underscores become spaces: "Folha_01.2" gives "Folha 01 2".
void TfrmnpqExport::SetAssunto(const QString& AAssunto, bool AEnable) {
    QString Text = AAssunto;
    Text.replace(u'.', u' ').replace(u'_', u' ');
    for (TTabSheet* Page : {GetTabTipo(), GetTabSepTipo()}) {
        if (TnFraControle* F = Campo(Page, CaptionAssunto)) {
            F->SetText(Text);
            F->SetEnabled(AEnable);
        }
    }
}

void TfrmnpqExport::SetDescricao(const QString& ADescricao) {
    for (TTabSheet* Page : {GetTabTipo(), GetTabSepTipo()}) {
        if (TnFraControle* F = Campo(Page, CaptionDescricao)) {
            F->SetText(ADescricao);
        }
    }
}

void TfrmnpqExport::SetTipo(const QString& ATipo) {
    for (TTabSheet* Page : {GetTabTipo(), GetTabSepTipo()}) {
        if (TnFraControle* F = Campo(Page, CaptionTipo)) {
            F->SetText(ATipo);
            // The type is locked only if the combo took it, as value or as shown text. An empty
            // type, or one the list does not know, leaves the combo open for the user.
            const bool Fixo = !ATipo.isEmpty() && (F->Text() == ATipo || F->DisplayText() == ATipo);
            F->SetEnabled(!Fixo);
        }
    }
}

TnTipoPreenchimento TfrmnpqExport::GetTipoInicial() {
    // The definition's default types are kept once both are known; while either is empty, the
    // definition is asked again.
    if ((FTipoInicial.Categoria.isEmpty() || FTipoInicial.Nexalo.isEmpty()) && PowerQuery != nullptr) {
        FTipoInicial = PowerQuery->PegarTipoPadrao();
    }
    return FTipoInicial;
}

// Loads the document types into the type combo. A list that already has items is kept unless
// AForce is set, so changing pages does not fetch it again; the combo's button forces a reload.
void TfrmnpqExport::AtualizarTipo(TnFraControle* AFra, bool AForce) {
    // The cast gives nil both for another kind of frame and for a nil AFra, which Campo may
    // return.
    auto* Combo = dynamic_cast<TnFraCtrlNDComboBox*>(AFra);
    if (Combo == nullptr) {
        return;
    }
    if (AForce) {
        Combo->ClearItems();
    }
    if (!Combo->Itens().isEmpty()) {
        return;
    }
    Combo->ClearItems();
    Combo->Valores()->Clear();
    const bool Nexalo = TipoEnvio == nrwteNexalo;
    QStringList Tipos;
    try {
        npqEnvioPortal::PegarTiposDocumento(Tipos, !AForce, Nexalo);
    } catch (const Exception& E) {
        nDialogs::nMessageDlg(E.Message(), mtError, {QStringLiteral("Ok")}, 0);
        // A failed request leaves the list empty after the message, so the page remains usable and
        // a later visit can try again.
        Tipos.clear();
    }
    QStringList Pares;
    for (const QString& T : Tipos) {
        const qsizetype Eq = T.indexOf(u'=');
        // The combo takes name=value pairs. A type without "=" stands for both: "Guia" becomes
        // "Guia=Guia", while "Guia=7" passes unchanged.
        Pares << (Eq < 0 ? T + u'=' + T : T);
    }
    Combo->FieldDefinicaoValido()->NomesValores()->SetText(Pares.join(QStringLiteral("\r\n")));
    Combo->Configurar();
    const bool Sep = Combo->Parent() == TabSheetNexaloSep || Combo->Parent() == TabSheetPapiraSep;
    Combo->Alinhar(Nexalo && !Sep ? FMaxWidthNexalo : FMaxWidth);
    const TnTipoPreenchimento Inicial = GetTipoInicial();
    // The default is set after the items are in place, because loading them cleared the combo.
    Combo->SetText(Nexalo ? Inicial.Nexalo : Inicial.Categoria);
}

void TfrmnpqExport::AtualizarTipoClick(TObject*) {
    AtualizarTipo(Campo(GetTabSheet(), CaptionTipo), true);
}

TnpqPowerParam* TfrmnpqExport::PowerQueryParams() const {
    // The definition's own parameters come first; the separate set serves reports without a
    // definition.
    return PowerQuery != nullptr ? PowerQuery->Params() : PowerParam;
}

// Copies report parameters into the portal frames and locks what they decide, so the document goes
// to the recipient it was made for. Frames and parameters are matched by exact dictionary name.
void TfrmnpqExport::AplicarParametros() {
    TnpqPowerParam* Params = PowerQueryParams();
    if (Params == nullptr) {
        return;
    }
    for (TnFraControle* Fra : FFraList) {
        if (Fra->Field() == nullptr || Fra->Field()->FieldName().isEmpty()) {
            continue;
        }
        const QString Name = Fra->Field()->FieldName();
        // Searches from the end and stops at the first match, so the last of several parameters
        // with one dictionary name counts.
        for (Integer I = Params->Count() - 1; I >= 0; --I) {
            TnpqParamItem* P = Params->Params(I);
            if (P == nullptr || P->Dicionario() != Name) {
                continue;
            }
            const QString Value = P->AsString().trimmed();
            // A range such as "1..5" or a list such as "3;7" names no single recipient, so the
            // frame is emptied and left open. A plain "12" is copied and the frame locked.
            const bool Lista = Value.contains(QStringLiteral("..")) || Value.contains(u';');
            bool Pular = false;
            if (!Value.isEmpty()) {
                if (Lista) {
                    Fra->SetEnabled(true);
                    Fra->Clear();
                } else {
                    Fra->SetText(Value);
                }
            } else if (P->Dicionario().contains(QStringLiteral("CODIGOESTAB"), Qt::CaseInsensitive) &&
                       Fra->Text().isEmpty() && EhModuloNexalo()) {
                // In the Nexalo module an empty branch is the user's to choose, as PreencherChave
                // also leaves it, so this frame escapes the lock below.
                Fra->SetEnabled(true);
                Pular = true;
            }
            // An empty parameter also locks its frame, apart from the branch case above. The
            // subject is never locked here.
            if (!Pular && !Lista && Fra->nLabel->Caption() != CaptionAssunto) {
                Fra->SetEnabled(false);
            }
            if (TnFraControle* A = Campo(GetTabTipo(), CaptionAssunto)) {
                A->SetEnabled(true);
            }
            break;
        }
    }
}

void TfrmnpqExport::BtnTrocarDestinatarioClick(TObject*) {
    // The answer is the index of the button, so anything other than 0, "Sim", keeps the recipient
    // locked.
    if (nDialogs::nMessageDlgDefaultCancel(
            QString::fromUtf8("Deseja realmente enviar para um destinatário diferente do selecionado no "
                              "Documento/Relatório?"),
            mtConfirmation, {QStringLiteral("Sim"), QString::fromUtf8("Não")}, 0, 1, 1) != 0) {
        return;
    }
    for (TnFraControle* Fra : FFraList) {
        Fra->SetEnabled(true);
    }
}

// Builds the first description from the action that opened the report: its caption and internal
// name. Without such an action the title takes their place. Preview must be set.
QString TfrmnpqExport::DescricaoInicial() {
    QStringList Lines;
    if (auto* Vis = dynamic_cast<InFrmVisPower*>(Preview->GetForm())) {
        if (TBasicAction* A = Vis->ActionExecutar()) {
            if (auto* Act = dynamic_cast<TCustomAction*>(A)) {
                Lines << QStringLiteral("Legenda: ") + Act->Caption();
            }
            // The first three characters of the action's name are dropped, so "actBalanco" is
            // shown as "Balanco".
            Lines << QStringLiteral("Nome interno: ") + A->Name().mid(3);
        }
    }
    if (Lines.isEmpty()) {
        Lines << Preview->GetTitulo();
    }
    return QString::fromUtf8("Relatório\r\n") + Lines.join(QStringLiteral("\r\n"));
}

// With separation, gives the attributes of all destination rows joined by the portal separator;
// without it, the preview's own, and those for Papira only.
QString TfrmnpqExport::GetAtributos() const {
    if (nCheckBoxSeperar->Checked()) {
        QStringList L;
        if (TnDMClientDataSet* DM = DMDestino(TipoEnvio)) {
            TDataSet* D = DM->nClientDataSet;
            // The walk moves the current row, so the bookmark returns the dataset to where the
            // caller had it.
            const TBookmark Marca = D->GetBookmark();
            for (D->First(); !D->Eof(); D->Next()) {
                L << D->FieldByName(ColunaAtributos)->AsString();
            }
            D->GotoBookmark(Marca);
        }
        return L.join(npqEnvioPortal::Separador);
    }
    return TipoEnvio == nrwtePapira && Preview != nullptr ? Preview->GetAtributos() : QString();
}

// Works out the recipient and may change the other arguments too. With separation it rewrites the
// file list so that files, attributes and recipients match by position; callers must therefore
// read AArquivos after this call, not before.
QString TfrmnpqExport::GetDestino(const QString& AArquivo, QString& AArquivos, QString& AAtributos,
                                  QString& AFuncionarios) {
    if (nCheckBoxSeperar->Checked()) {
        return GetDestinoSeparado(AArquivo, AArquivos, AAtributos, AFuncionarios);
    }
    if (TipoEnvio == nrwteEmail) {
        return EditEmail->Text();
    }
    AAtributos = Preview->GetAtributos();
    AFuncionarios.clear();
    // The company comes from the last link frame other than the employee's.
    TnFraCtrlNDLink* Empresa = nullptr;
    TTabSheet* Page = GetTabTipo();
    for (Integer I = 0; I < Page->ControlCount(); ++I) {
        auto* Link = dynamic_cast<TnFraCtrlNDLink*>(Page->Controls(I));
        if (Link != nullptr && Link->Field() != nullptr &&
            Link->Field()->FieldName().compare(CodigoFuncContr, Qt::CaseInsensitive) != 0) {
            Empresa = Link;
        }
    }
    if (Empresa == nullptr) {
        // The robot needs only the codes, which the key frames hold.
        TnFraControle* CodEmpresa = Campo(Page, QStringLiteral("CodigoEmpresa"));
        TnFraControle* CodEstab = Campo(Page, QStringLiteral("CodigoEstab"));
        if (FEnviarPapiraViaZuvi && CodEmpresa != nullptr && CodEstab != nullptr &&
            !CodEmpresa->Text().isEmpty() && !CodEstab->Text().isEmpty()) {
            // Company and branch as "12;1", the form that CarregarDadosZuvi splits again.
            return CodEmpresa->Text() + u';' + CodEstab->Text();
        }
        throw EnpqError(
            QString::fromUtf8("Erro: Não foi possível identificar o destinatário da publicação."));
    }
    TDataSet* Source = Empresa->ClientDataSet();
    // The robot works with codes, the portal with the federal registration, whose column has a
    // different name in product 2.
    const QString Alvo = FEnviarPapiraViaZuvi                    ? QStringLiteral("CODIGOEMPRESA;CODIGOESTAB")
                         : nUtil::PegarProduto() == TnProduto(2) ? QStringLiteral("INSCFEDERAL")
                                                                 : QStringLiteral("INSCRFEDERAL");
    const QVariant Found = Source->Lookup(Empresa->Field()->FieldName(), Empresa->Text(), Alvo);
    if (Found.isNull()) {
        return QString();
    }
    // Asking for two columns gives a list of values, which becomes "12;1"; a single column gives a
    // plain value.
    if (Found.typeId() == QMetaType::QVariantList) {
        QStringList L;
        for (const QVariant& V : Found.toList()) {
            L << V.toString();
        }
        return L.join(u';');
    }
    return Found.toString();
}

void TfrmnpqExport::Enviar(const QString& AArquivo) {
    QString Arquivos = Preview->GetArquivosGerados();
    // The preview knows which files it wrote, which may be several with separation. If it names
    // none, the exported file itself is sent.
    if (Arquivos.isEmpty()) {
        Arquivos = AArquivo;
    }
    QString Atributos;
    QString Funcionarios;
    if (TipoEnvio == nrwteEmail) {
        QString Nota;
        // The viewer's format needs the viewer, so the message gains a note with the download
        // address stored in the ini.
        if (FileType == npqExportN) {
            const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
            Nota = QString::fromUtf8(
                       "\r\n\r\nUtilize o Lorvik para visualizar e/ou imprimir.\r\n\r\nSe você não tiver o "
                       "Lorvik, "
                       "clique no link para fazer o download e maiores instruções sobre o visualizador. ") +
                   Ini->ReadString(Section, QStringLiteral("UrlLorvik"), QString());
        }
        // Must run before Arquivos is split: with separation it removes the files that have no
        // destination row.
        const QString Destinos = GetDestino(AArquivo, Arquivos, Atributos, Funcionarios);
        const QStringList Dest = Destinos.split(npqEnvioPortal::Separador);
        const QStringList Files = Arquivos.split(npqEnvioPortal::Separador, Qt::SkipEmptyParts);
        const QString Corpo = TextoDaLista(MemoTextoEmail->Lines()) + Nota;
        for (qsizetype I = 0; I < Files.size(); ++I) {
            // One message per entry. value(I) gives an empty address when there are fewer
            // addresses than entries.
            nUtilArquivo::EnviarEmail(Dest.value(I), FNomeArquivo, Corpo, Files[I], true, true);
        }
        return;
    }
    // With the robot nothing goes to the portal from here: the documents are described in a
    // parameter of the report instead.
    if (TipoEnvio == nrwtePapira && FEnviarPapiraViaZuvi) {
        const QString Destinos = GetDestino(AArquivo, Arquivos, Atributos, Funcionarios);
        BuscarGuiasEnvioRobo(Destinos, Arquivos);
        PublicarDocumentosZuvi();
        return;
    }
    npqEnvioPortal::TDocumento Doc;
    // Filled first because the call sets Atributos and Funcionarios and may rewrite Arquivos, all
    // of which are copied below.
    Doc.Destinos = GetDestino(AArquivo, Arquivos, Atributos, Funcionarios);
    Doc.Assunto = GetAssunto();
    Doc.Descricao = GetDescricao();
    Doc.Arquivos = Arquivos;
    Doc.Expiracao = GetPapiraData();
    Doc.Tipo = GetTipo();
    Doc.Atributos = Atributos;
    Doc.Colaboracao = TipoEnvio == nrwteNexalo;
    Doc.Funcionarios = Doc.Colaboracao ? Funcionarios : QString();
    npqEnvioPortal::EnviarDocumento(Doc);
}

void TfrmnpqExport::ButtonEmailClick(TObject*) {
    // Product 0 picks addresses from its contacts, the others from the persons' contacts.
    const bool Principal = nUtil::PegarProduto() == TnProduto(0);
    const QString Classe =
        Principal ? QStringLiteral("TnOrgDCContato") : QStringLiteral("TnMobDCPessoaContatoEmail");
    TComponent* Form = nullptr;
    try {
        Form = nFrmDataSetIntf::CriarFormPorNome(Classe);
        if (Form == nullptr) {
            throw Exception(QStringLiteral("Classe \"%1\" não registrada.").arg(Classe));
        }
    } catch (const Exception& E) {
        // An unregistered class and a failing creation end alike: the user is told which module is
        // needed, followed by the cause.
        throw Exception(QString::fromUtf8("Você não possui o módulo \"%1\".\r\n\r\n")
                            .arg(Principal ? QStringLiteral("Dud") : QStringLiteral("Dav")) +
                        E.Message());
    }
    // From here on the form is released on every way out, including the early returns.
    std::unique_ptr<TComponent> Owned(Form);
    auto* Consulta = dynamic_cast<InFrmConsulta*>(Form);
    auto* Modal = dynamic_cast<TCustomForm*>(Form);
    if (Consulta == nullptr || Modal == nullptr) {
        return;
    }
    Consulta->SetMultiSelecao(true);
    if (Modal->ShowModal() != mrOk) {
        return;
    }
    QString Emails = Consulta->MultiSelecaoValor(QStringLiteral("Email"), nullptr);
    // The selection arrives as a quoted list; quotes and empty entries are taken out, so
    // 'a';null;'b' becomes a;b.
    Emails.remove(u'\'').remove(QStringLiteral("null;"));
    EditEmail->SetText(Emails);
}

void TfrmnpqExport::EditEmailKeyUp(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        Key = 0;
        ButtonEmailClick(ButtonEmail);
    }
}

// ---- Destinations ------------------------------------------------------------------------------------

namespace {

TField* NovaColuna(TDataSet* D, TFieldType Type, const QString& Name, Integer Size, Integer DisplayWidth,
                   const QString& Caption) {
    auto* F = dynamic_cast<TField*>(rtl::DefaultFieldClass(Type)->CreateInstance(D));
    F->SetFieldName(Name);
    F->SetSize(Size);
    F->SetDisplayWidth(DisplayWidth);
    F->SetDisplayLabel(Caption);
    // The field joins the dataset last, when its name, size and labels are complete.
    F->SetDataSet(D);
    return F;
}

// A copy of the dictionary entry of that name; nil when the dictionary has none.
TField* ColunaDicionario(TDataSet* D, const QString& Name) {
    TField* Modelo = nUtilDicionario::FieldsClassInfo()->FindField(Name);
    if (Modelo == nullptr) {
        return nullptr;
    }
    // Creates the same class as the dictionary's field, so the column behaves like that type.
    auto* F = dynamic_cast<TField*>(Modelo->ClassType()->CreateInstance(D));
    F->SetFieldName(Name);
    F->SetSize(Modelo->Size());
    nUtilDicionario::FieldsClassInfo()->Configurar(F, Modelo);
    if (TnFieldDefinicao* Def = nUtilDB::Definicao(F)) {
        TnFieldDefinicao* DefModelo = nUtilDB::Definicao(Modelo);
        // Fills only what the definition leaves empty: the lookup dataset comes from the
        // dictionary entry, and both key fields default to the column's own name.
        if (Def->LinkLookupDataSetNome().isEmpty() && DefModelo != nullptr) {
            Def->SetLinkLookupDataSetNome(DefModelo->LinkLookupDataSetNome());
        }
        if (Def->LinkKeyFields().isEmpty()) {
            Def->SetLinkKeyFields(Name);
        }
        if (Def->LinkLookupKeyFields().isEmpty()) {
            Def->SetLinkLookupKeyFields(Name);
        }
        if (nUtil::PegarProduto() == TnProduto(2)) {
            // In product 2 the lookup always goes to this dataset, whatever was set above.
            Def->SetLinkLookupDataSetNome(QStringLiteral("nMobDCPessoaContatoEmail"));
        }
    }
    F->SetDataSet(D);
    return F;
}

bool ClasseRegistrada(const QString& Name) {
    return rtl::GetClass(Name) != nullptr;
}

// The text as an integer, -1 when it is none.
Integer CodigoInteiro(const QString& Text) {
    bool Ok = false;
    const Integer Value = Text.trimmed().toInt(&Ok);
    return Ok ? Value : -1;
}

Integer IndiceTipo(TnrwTipoEnvio ATipo) {
    const auto I = static_cast<Integer>(ATipo);
    // FDMDestino is indexed with this value, so anything outside 0 to 3 is brought back to 0.
    return I >= 0 && I < 4 ? I : 0;
}
}  // namespace

TnDMClientDataSet* TfrmnpqExport::DMDestino(TnrwTipoEnvio ATipo) const {
    // Nil until ConfigurarDestino has built the table of that kind.
    return FDMDestino[static_cast<size_t>(IndiceTipo(ATipo))];
}

QString TfrmnpqExport::ColunaChaveDestino(TnDMClientDataSet* ADM) {
    TFields* F = ADM->nClientDataSet->Fields();
    // Name comes first and attributes last, so a key column exists only with more than two fields,
    // and it is the second.
    return F->Count() > 2 ? F->Fields(1)->FieldName() : QString();
}

// Defines the table's columns: the name first, then the contact, address or key columns, and the
// attributes last. PreencherDestino, ColunaChaveDestino and CarregarDadosZuvi count on these
// positions. AColunaContato returns empty when the table holds typed addresses instead of contact
// codes.
void TfrmnpqExport::CriarColunasDestino(TnDMClientDataSet* ADM, TnrwTipoEnvio ATipo,
                                        QString& AColunaContato) {
    TDataSet* D = ADM->nClientDataSet;
    TField* Nome = NovaColuna(D, ftString, ColunaNome, 100, 100, QStringLiteral("Nome"));
    Nome->SetRequired(true);
    AColunaContato.clear();
    if (ATipo == nrwteEmail) {
        const bool Principal = nUtil::PegarProduto() == TnProduto(0);
        const QString Contato =
            Principal ? QStringLiteral("CodigoContato") : QStringLiteral("CodigoPessoaFin");
        const QString Classe =
            Principal ? QStringLiteral("TnOrgDCContato") : QStringLiteral("TnMobDCPessoaContatoEmail");
        // The condition itself creates the contact column when its class is registered. If either
        // part fails, a plain text column for the address takes its place.
        if (ClasseRegistrada(Classe) && ColunaDicionario(D, Contato) != nullptr) {
            AColunaContato = Contato;
        } else {
            NovaColuna(D, ftString, ColunaEmail, 100, 30, ColunaEmail);
        }
    } else {
        QStringList Keys = DicionarioSep().split(u';');
        if (ATipo == nrwteNexalo) {
            Keys << CodigoFuncContr;
        }
        for (const QString& Key : Keys) {
            // A key unknown to the dictionary simply gets no column.
            ColunaDicionario(D, Key);
        }
    }
    NovaColuna(D, ftString, ColunaAtributos, 500, 60, ColunaAtributos);
}

// Adds one row per separated part of the report: its caption, the codes found for that caption and
// its attributes. The codes are a proposal that the user can change in the destination window.
void TfrmnpqExport::PreencherDestino(TnDMClientDataSet* ADM, TnrwTipoEnvio ATipo,
                                     const QString& AColunaContato) {
    TDataSet* D = ADM->nClientDataSet;
    QString Atributos;
    const QString Lista = Preview->ListaSeparadoresCaption(Atributos, QStringLiteral(";"), true);
    // The captions may come joined by the portal separator or by ";"; the first is used when it
    // occurs after the start of the list.
    const QString Sep =
        Lista.indexOf(npqEnvioPortal::Separador) > 0 ? npqEnvioPortal::Separador : QStringLiteral(";");
    const QStringList Captions = Lista.isEmpty() ? QStringList() : Lista.split(Sep);
    const QStringList Attrs = Atributos.split(npqEnvioPortal::Separador);
    TnpqPowerParam* Params = PowerQueryParams();
    // The contact code of a row: the key names as parameters, never in the text.
    std::unique_ptr<TnDMClientDataSet> Contatos;
    // The contact query is worth preparing only for e-mail with a contact column and at least one
    // caption; otherwise Keys stays empty.
    const QStringList Keys = ATipo == nrwteEmail && !AColunaContato.isEmpty() && !Captions.isEmpty()
                                 ? DicionarioSep().split(u';', Qt::SkipEmptyParts)
                                 : QStringList();
    if (!Keys.isEmpty()) {
        QStringList Cond;
        for (const QString& K : Keys) {
            // Gives conditions such as "CodigoEmpresa = :CodigoEmpresa", joined by "and" below.
            // The parameter names are the key names, which lets the loop find each code by
            // Item->Name().
            Cond << K + QStringLiteral(" = :") + K;
        }
        const QString Sql = (AColunaContato == u"CodigoContato"
                                 ? QStringLiteral("Select CodigoContato from Contato where ")
                                 : QStringLiteral("Select CodigoPessoaFin from PessoaContato where ")) +
                            Cond.join(QStringLiteral(" and "));
        try {
            Contatos.reset(nUtilDB::GerarDMClientDataSet(Sql, true, false, false, QString(), nullptr));
        } catch (const Exception&) {
            // If the query cannot be prepared, the rows are still created, just without a proposed
            // contact.
            Contatos.reset();
        }
    }
    TFields* Fields = D->Fields();
    for (qsizetype I = 0; I < Captions.size(); ++I) {
        const QString& Caption = Captions[I];
        D->Append();
        D->FieldByName(ColunaNome)->SetAsString(Caption);
        if (Params != nullptr) {
            if (ATipo != nrwteEmail) {
                // Skips the name at 0 and the attributes in the last column, so only key columns
                // receive codes.
                for (Integer C = 1; C < Fields->Count() - 1; ++C) {
                    TField* F = Fields->Fields(C);
                    QString Value = Params->SeparadoresCaptionParaCodigo(F->FieldName(), Caption);
                    if (Value.isEmpty() && F->FieldName().compare(u"CodigoEstab", Qt::CaseInsensitive) == 0) {
                        // A caption that names no branch means branch 1, the same default as in
                        // the contact query below.
                        Value = QStringLiteral("1");
                    }
                    if (!Value.isEmpty()) {
                        F->SetAsString(Value);
                    }
                }
            } else if (Contatos != nullptr) {
                TParams* P = Contatos->nClientDataSet->Params();
                for (Integer K = 0; K < P->Count(); ++K) {
                    TParam* Item = P->Items(K);
                    Integer Value =
                        CodigoInteiro(Params->SeparadoresCaptionParaCodigo(Item->Name(), Caption));
                    // CodigoInteiro gives -1 when there is no usable code. Only the branch is
                    // replaced by 1; another key keeps -1 as the value it searches for.
                    if (Value == -1 && Item->Name().compare(u"CodigoEstab", Qt::CaseInsensitive) == 0) {
                        Value = 1;
                    }
                    Item->SetAsInteger(Value);
                }
                TDataSet* C = Contatos->nClientDataSet;
                // The first row opens the query; later rows refresh it with the new parameter
                // values.
                if (C->Active()) {
                    C->Refresh();
                } else {
                    C->Open();
                }
                if (!C->IsEmpty()) {
                    // When several contacts match, the first one is proposed.
                    D->FieldByName(AColunaContato)->SetValue(C->Fields()->Fields(0)->Value());
                }
            }
        }
        // Attributes are matched by position; value(I) gives an empty text when there are fewer
        // attributes than captions.
        D->FieldByName(ColunaAtributos)->SetAsString(Attrs.value(I));
        D->Post();
    }
}

// Builds the destination table of the current kind the first time it is needed and fills it. Later
// calls return at once, so the user's changes in the table survive a change of page.
void TfrmnpqExport::ConfigurarDestino() {
    // The file page sends nothing, and the portal pages wait for the portal client.
    const bool Portal = TipoEnvio == nrwtePapira || TipoEnvio == nrwteNexalo;
    if (Preview == nullptr || TipoEnvio == nrwteArquivo || (Portal && !npqEnvioPortal::PortalDisponivel()) ||
        DMDestino(TipoEnvio) != nullptr) {
        return;
    }
    auto* DM = new TnDMClientDataSet(this);
    // The form owns the data module; the slot is a plain reference by which DMDestino finds it
    // again.
    FDMDestino[static_cast<size_t>(IndiceTipo(TipoEnvio))] = DM;
    DM->SetIgnorarPrepararSQL(true);
    DM->SetNaoGravarIni(true);
    TnClientDataSet* D = DM->nClientDataSet;
    D->Caption = QStringLiteral("Configurar destino");
    D->SetTipoForm(ntfCadGrid);
    D->SetProviderName(QString());
    auto* Acao = new TnAction(DM);
    Acao->SetControlaDireito(false);
    Acao->SetCaption(QStringLiteral("Configurar destino"));
    DM->FAction = Acao;
    QString Contato;
    CriarColunasDestino(DM, TipoEnvio, Contato);
    // The columns must exist before this call, because the in-memory dataset takes its structure
    // from them.
    D->CreateDataSet();
    D->SetLogChanges(false);
    // Keeps the rows sorted by name, which is also the order in which GetAtributos reads them.
    D->SetIndexFieldNames(ColunaNome);
    PreencherDestino(DM, TipoEnvio, Contato);
}

void TfrmnpqExport::DoConfigDestino(TObject*) {
    TipoEnvio = PegarTipoEnvio();
    // Does nothing if the table is already there. The window opened below edits that same dataset,
    // so no copying back is needed.
    ConfigurarDestino();
    TnDMClientDataSet* DM = DMDestino(TipoEnvio);
    if (DM == nullptr) {
        return;
    }
    if (auto* Form = dynamic_cast<TCustomForm*>(DM->CriarForm())) {
        Form->ShowModal();
    }
}

QString TfrmnpqExport::GetDestinoSeparado(const QString& AArquivo, QString& AArquivos, QString& AAtributos,
                                          QString& AFuncionarios) {
    // Matches each generated file to its row in the destination table by the name of the separated
    // part, and returns recipients, files, attributes and employees as lists of equal order.
    // Without a table, nothing is changed and the recipient is empty.
    TnDMClientDataSet* DM = DMDestino(TipoEnvio);
    if (DM == nullptr) {
        return QString();
    }
    TDataSet* D = DM->nClientDataSet;
    const bool Principal = nUtil::PegarProduto() == TnProduto(0);
    QString Chave;
    QString Alvo;
    if (TipoEnvio == nrwteEmail) {
        // A table with an address column is read directly, so Chave stays empty. Otherwise the
        // address is looked up through the contact code.
        if (D->FindField(ColunaEmail) == nullptr) {
            Chave = Principal ? QStringLiteral("CodigoContato") : QStringLiteral("CodigoPessoaFin");
            Alvo = ColunaEmail;
        }
    } else {
        // The first key column identifies the company on both portals.
        Chave = ColunaChaveDestino(DM);
        Alvo = nUtil::PegarProduto() == TnProduto(2) ? QStringLiteral("INSCFEDERAL")
                                                     : QStringLiteral("INSCRFEDERAL");
    }
    // The exported file's base name begins the names of the separated files. With "Folha812.pdf"
    // exported, "Folha812Filial 1.pdf" leaves "Filial 1", the name to search for.
    const QString Stem = QFileInfo(AArquivo).completeBaseName();
    QStringList Destinos;
    QStringList Arquivos;
    QStringList Atributos;
    QStringList Funcionarios;
    for (const QString& Entrada : AArquivos.split(npqEnvioPortal::Separador, Qt::SkipEmptyParts)) {
        // An entry may hold several files parted by ";"; the first is enough to recognise the
        // part, and the whole entry is sent.
        const QString Primeiro = Entrada.section(u';', 0, 0);
        QFileInfo Info(Primeiro);
        QString Nome = Info.completeBaseName();
        if (Nome.startsWith(Stem)) {
            Nome = Nome.mid(Stem.size());
        }
        // Image output has a suffix after the last underscore, which is no part of the row's name:
        // "Filial 1_2" becomes "Filial 1".
        if (Info.suffix().compare(u"jpg", Qt::CaseInsensitive) == 0) {
            const qsizetype Sub = Nome.lastIndexOf(u'_');
            if (Sub >= 0) {
                Nome = Nome.left(Sub);
            }
        }
        if (!D->Locate(ColunaNome, Nome, TLocateOptions())) {
            // A file without a row is left out of all the lists alike, so their positions still
            // agree.
            continue;
        }
        QString Destino;
        if (Chave.isEmpty()) {
            Destino = D->FieldByName(ColunaEmail)->AsString();
        } else {
            const QVariant V = DM->EdFindValueDataSetLookup(Chave, Alvo);
            // A recipient that is not found stays in the list as an empty text, to keep the
            // positions.
            Destino = V.isNull() ? QString() : V.toString();
        }
        Destinos << Destino;
        Arquivos << Entrada;
        Atributos << D->FieldByName(ColunaAtributos)->AsString();
        if (TipoEnvio == nrwteNexalo) {
            const QVariant N = DM->EdFindValueDataSetLookup(CodigoFuncContr, QStringLiteral("NOMEFUNC"));
            const QVariant E = DM->EdFindValueDataSetLookup(CodigoFuncContr, QStringLiteral("ENDERELETR"));
            // One entry per file, as name and electronic address parted by ";", and only for
            // Nexalo.
            Funcionarios << N.toString() + u';' + E.toString();
        }
    }
    // Replaces the caller's list with the files that were matched.
    AArquivos = Arquivos.join(npqEnvioPortal::Separador);
    AAtributos = Atributos.join(npqEnvioPortal::Separador);
    AFuncionarios = Funcionarios.join(npqEnvioPortal::Separador);
    return Destinos.join(npqEnvioPortal::Separador);
}

// ---- Robot routing ---------------------------------------------------------------------------------

namespace {
const QString ParametroZuvi = QStringLiteral("pZuviReportPapira");

// The value of a key of a JSON object text, only when it is a non-empty text.
QString PegarValorPorChave(const QString& AJson, const QString& AChave) {
    // Text that is no valid JSON object gives an empty result, like an absent key. So does a
    // number: {"Action": 5} counts as having no Action.
    const QJsonDocument Doc = QJsonDocument::fromJson(AJson.toUtf8());
    if (!Doc.isObject()) {
        return QString();
    }
    const QJsonValue V = Doc.object().value(AChave);
    return V.isString() ? V.toString() : QString();
}

// A code as an integer parameter when it is one, else as text.
QVariant ValorCodigo(const QString& AValor) {
    bool Ok = false;
    const qlonglong N = AValor.trimmed().toLongLong(&Ok);
    return Ok ? QVariant(N) : QVariant(AValor);
}

// Keeps just the digits, so "12.345/67" gives "1234567".
QString Digitos(const QString& AText) {
    QString R;
    for (const QChar C : AText) {
        if (C.isDigit()) {
            R += C;
        }
    }
    return R;
}
}  // namespace

void TfrmnpqExport::ConfigurarEnvioPapira() {
    // The robot's decisions are undone first. This runs at each page change, so leaving the Papira
    // page unlocks the format list and turns the robot route off.
    FEnviarPapiraViaZuvi = false;
    cmbType->SetEnabled(true);
    if (TipoEnvio == nrwtePapira && npqEnvioPortal::RoboAtivo()) {
        AjustarCamposEnvioRobo();
    } else if (TipoEnvio == nrwteNexalo) {
        SetTipo(GetTipoInicial().Nexalo);
    }
}

// Builds the query for the robot's setting from a document's attributes. Without an Action there
// is nothing to search for and the text is empty. AValores must follow the order of the
// placeholders in the SQL.
QString TfrmnpqExport::GetSQLEnvioPapira(const QString& AAtributo, QVariantList& AValores) {
    AValores.clear();
    const QString Action = PegarValorPorChave(AAtributo, QStringLiteral("Action"));
    if (Action.isEmpty()) {
        return QString();
    }
    QString Sql = QStringLiteral(
        "select PC.CATEGORIAPAPIRA, P.CODIGOGRUPOIMPOSTO from TAMSAATIVIDADEPESQUISAZUVI PC "
        "inner join PESQUISA P on P.CODIGOPESQUISA = PC.CODIGOPESQUISA "
        "inner join PESQUISAMENU PM on PM.CODIGOPESQUISA = PC.CODIGOPESQUISA "
        "where PM.MENUTARNEX = :MENUTARNEX");
    AValores << Action;
    const QString Grupo = PegarValorPorChave(AAtributo, QStringLiteral("CodigoGrupoImposto"));
    if (!Grupo.isEmpty()) {
        Sql += QStringLiteral(" and P.CODIGOGRUPOIMPOSTO = :CODIGOGRUPOIMPOSTO");
        AValores << ValorCodigo(Grupo);
        // The tax narrows a group, so it is looked at only when a group is given.
        const QString Imposto = PegarValorPorChave(AAtributo, QStringLiteral("CodigoImposto"));
        if (!Imposto.isEmpty()) {
            Sql += QStringLiteral(" and P.CODIGOIMPOSTO = :CODIGOIMPOSTO");
            AValores << ValorCodigo(Imposto);
        }
    }
    return Sql;
}

// Looks up the robot's setting for an attribute text and remembers the answer, including that none
// was found, so a repeated text costs no second query. A failing query throws and is not
// remembered.
bool TfrmnpqExport::BuscarConfiguracaoRobo(const QString& AAtributo, QString& ACategoria, QString& AGrupo) {
    auto It = FConfiguracoesRobo.find(AAtributo);
    if (It == FConfiguracoesRobo.end()) {
        TConfiguracaoRobo Conf;
        QVariantList Valores;
        const QString Sql = GetSQLEnvioPapira(AAtributo, Valores);
        if (!Sql.isEmpty()) {
            TDataSet* D = nullptr;
            try {
                // A single value is passed as it is, several as a variant array.
                D = nUtilDB::AbrirSQL(Sql, Valores.size() == 1 ? Valores.first() : rtl::VarArrayOf(Valores));
            } catch (const Exception& E) {
                throw EnpqError(QStringLiteral("Problema com o SQL: ") + E.Message());
            }
            if (!D->IsEmpty()) {
                Conf.Achou = true;
                // Read by position: category first, group second, as in the select list of
                // GetSQLEnvioPapira.
                Conf.Categoria = D->Fields()->Fields(0)->AsString();
                Conf.Grupo = D->Fields()->Fields(1)->AsString();
            }
            nUtilDB::LiberarDataSet(D);
        }
        It = FConfiguracoesRobo.emplace(AAtributo, Conf).first;
    }
    ACategoria = It->second.Categoria;
    AGrupo = It->second.Grupo;
    return It->second.Achou;
}

// Takes over the fields when the robot is to publish. The first attribute with a setting decides
// format, type and subject for the whole send; if none has one, the normal portal route remains.
void TfrmnpqExport::AjustarCamposEnvioRobo() {
    // PDF is proposed in either case, but the list is locked only after a setting has been found.
    SetTipoArquivo(nrwexPDF, true);
    const QString Atributos = GetAtributos();
    for (const QString& Atributo : Atributos.split(npqEnvioPortal::Separador, Qt::SkipEmptyParts)) {
        QString Categoria;
        QString Grupo;
        if (!BuscarConfiguracaoRobo(Atributo, Categoria, Grupo)) {
            continue;
        }
        SetTipoArquivo(nrwexPDF, false);
        SetTipo(Categoria);
        QString Assunto = Preview->GetTitulo();
        // The group's name joins the subject only if the attribute itself names a group, giving
        // the title, " - " and that name.
        if (!PegarValorPorChave(Atributo, QStringLiteral("CodigoGrupoImposto")).isEmpty()) {
            Assunto += QStringLiteral(" - ") + npqEnvioPortal::NomeGrupoImposto(Grupo);
        }
        SetAssunto(Assunto, false);
        // From here GetDestino returns codes instead of registrations, and Enviar takes the robot
        // route.
        FEnviarPapiraViaZuvi = true;
        return;
    }
}

// Cuts the separated part's name out of a file name, from the last occurrence of the first
// separator's caption up to the last dot. With the caption "Empresa", "Guia812Empresa 5.pdf" gives
// "Empresa 5". Without separators the result is empty and the caller does not search.
QString TfrmnpqExport::BuscarFiltroZuvi(const QString& AEntrada) const {
    TnpqPowerParam* Params = PowerQueryParams();
    if (Params == nullptr || Params->GetSeparadoresCount() == 0) {
        return QString();
    }
    QString Nome = QFileInfo(AEntrada).fileName();
    const QString Caption = Params->SeparadoresLista().front()->Caption();
    // If the caption does not occur in the name, the whole name without its extension is used.
    const qsizetype At = Caption.isEmpty() ? -1 : Nome.lastIndexOf(Caption);
    if (At >= 0) {
        Nome = Nome.mid(At);
    }
    const qsizetype Ponto = Nome.lastIndexOf(u'.');
    return Ponto >= 0 ? Nome.left(Ponto) : Nome;
}

void TfrmnpqExport::CarregarDadosZuvi(const QString& AEntrada, const QString& AAtributo,
                                      const QString& ADestinos, bool AAchou) {
    TnZuviRelatorios R;
    R.Arquivo = AEntrada;
    R.Atributo = AAtributo;
    R.InscrFederal = Digitos(PegarValorPorChave(AAtributo, QStringLiteral("InscrFederal")));
    // Codes from the table only from the entry's own row.
    TnDMClientDataSet* DM = DMDestino(TipoEnvio);
    // The codes are read from the dataset's current row, so AAchou must mean that the caller has
    // just located this entry there.
    if (AAchou && DM != nullptr) {
        TFields* F = DM->nClientDataSet->Fields();
        TField* Empresa = DM->nClientDataSet->FindField(QStringLiteral("CodigoEmpresa"));
        TField* Estab = DM->nClientDataSet->FindField(QStringLiteral("CodigoEstab"));
        if (Empresa != nullptr && F->Count() > 1 && !F->Fields(1)->IsNull()) {
            R.CodigoEmpresa = Empresa->AsString();
        }
        if (Estab != nullptr && F->Count() > 2 && !F->Fields(2)->IsNull()) {
            R.CodigoEstab = Estab->AsString();
        }
    }
    const QStringList Partes = ADestinos.split(u';');
    // Exactly two parts, such as "12;1", are company and branch as GetDestino gives them. They
    // fill only what the table did not supply.
    if (Partes.size() == 2) {
        if (R.CodigoEmpresa.isEmpty()) {
            R.CodigoEmpresa = Partes[0];
        }
        if (R.CodigoEstab.isEmpty()) {
            R.CodigoEstab = Partes[1];
        }
    }
    QString Grupo;
    R.TemConfiguracao = BuscarConfiguracaoRobo(AAtributo, R.CategoriaPapira, Grupo);
    FZuviDocumento << R;
}

// Collects one record per generated file for the robot. Entries and recipients are matched by
// position, and the list starts empty, so a second send does not repeat the first one's files.
// Products other than 0 collect nothing.
void TfrmnpqExport::BuscarGuiasEnvioRobo(const QString& ADestinos, const QString& AArquivos) {
    FZuviDocumento.clear();
    if (nUtil::PegarProduto() != TnProduto(0)) {
        return;
    }
    TnDMClientDataSet* DM = DMDestino(TipoEnvio);
    const QStringList Destinos = ADestinos.split(npqEnvioPortal::Separador);
    const QStringList Entradas = AArquivos.split(npqEnvioPortal::Separador, Qt::SkipEmptyParts);
    for (qsizetype I = 0; I < Entradas.size(); ++I) {
        const QString Chave = BuscarFiltroZuvi(Entradas[I]);
        // A successful Locate also leaves the dataset on that row, from which CarregarDadosZuvi
        // then reads the codes.
        const bool Achou = DM != nullptr && !Chave.isEmpty() &&
                           DM->nClientDataSet->Locate(ColunaNome, Chave, TLocateOptions());
        const QString Atributo =
            Achou ? DM->nClientDataSet->FieldByName(ColunaAtributos)->AsString() : GetAtributos();
        CarregarDadosZuvi(Entradas[I], Atributo, Destinos.value(I), Achou);
    }
}

// Adds the parameter that carries the collected documents to the report's parameter set. It is
// hidden, not required and kept out of the ini, as it is valid for one send only. PowerParam must
// not be nil.
TnpqParamItem* TfrmnpqExport::CriarParametroDocumentosZuvi() {
    try {
        TnpqParamDef Def;
        Def.Alias = ParametroZuvi;
        Def.Visible = false;
        Def.Required = false;
        Def.NaoGravarValorIni = true;
        TnpqParamItem* Item = PowerParam->Params(PowerParam->AddParam(Def));
        Item->SetValue(nZuviRelatorios_U::SerializarRelatorios(FZuviDocumento));
        return Item;
    } catch (const Exception& E) {
        throw EnpqError(QStringLiteral("Erro ao adicionar o parâmetro!\r\n") + E.Message());
    }
}

// Hands the collected documents over through the report's parameters. A parameter left from an
// earlier send gets the new value, so it is added just once; without a parameter set nothing is
// handed over.
void TfrmnpqExport::PublicarDocumentosZuvi() {
    if (PowerParam == nullptr) {
        return;
    }
    if (PowerParam->ParamExists(ParametroZuvi)) {
        PowerParam->Param(ParametroZuvi)->SetValue(nZuviRelatorios_U::SerializarRelatorios(FZuviDocumento));
        return;
    }
    CriarParametroDocumentosZuvi();
}
