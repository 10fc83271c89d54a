#include "queryeditor/npqFile2.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <memory>

#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilArquivo/Ini.h"
#include "core/nUtilHelp.h"
#include "platform/classes/IniFile.h"
#include "platform/classes/StringList.h"
#include "platform/db/DataSet.h"
#include "platform/os/Keys.h"
#include "platform/os/Process.h"
#include "platform/widgets/StdCtrls.h"
#include "query/npqClass/npqParams.h"
#include "query/npqClass/npqPowerQuery.h"
#include "queryeditor/npqFile1.h"
#include "queryeditor/npqFile3.h"
#include "queryeditor/npqFormParts.h"
#include "ui/nActionList_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwExport.h"

TARNEX_IMPLEMENT_CLASS(TfrmnpqExport) {}

namespace {
using npqFormParts::NewControl;

const QString HelpTopic = QStringLiteral("Pemtor.frmnpqExport.htm");
const QString Section = QStringLiteral("Export");
const QString LineBreak = QStringLiteral("{#13#10}");
const QString SwitchChars = QStringLiteral("/-\\");

void ShowError(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

// The format an extension (lower case, without "*.") selects.
TnpqExportType TypeOfExtension(const QString& Ext, const QString& Caption) {
    static const struct {
        const char* Ext;
        TnpqExportType Type;
    } Table[] = {{"adt", npqExportAdvantage}, {"csv", npqExportComma},    {"xls", npqExportExcel},
                 {"dat", npqExportDbisam},    {"dif", npqExportDIF},      {"htm", npqExportHTML},
                 {"db", npqExportParadox},    {"rtf", npqExportRichText}, {"nhz", npqExportN},
                 {"slk", npqExportSYLK},      {"tab", npqExportTab},      {"txt", npqExportText},
                 {"doc", npqExportWord}};
    if (Ext == u"dbf") {
        return Caption.contains(QStringLiteral("Clipper")) ? npqExportClipper : npqExportDbase;
    }
    for (const auto& Row : Table) {
        if (Ext == QLatin1String(Row.Ext)) {
            return Row.Type;
        }
    }
    return npqExportUnknown;
}

bool IsTableFormat(TnpqExportType Type) {
    return Type == npqExportAdvantage || Type == npqExportClipper || Type == npqExportDbase ||
           Type == npqExportDbisam || Type == npqExportParadox;
}

bool IsPreviewFormat(TnpqExportType Type) {
    return Type >= npqexRtf && Type <= npqExportRichTextPuro;
}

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
    Page->SetTag(Kind);
    Page->SetTabVisible(Visible);
    return Page;
}

TLabel* NewLabel(TForm* Form, const char* Name, const QString& Caption, Integer Left, Integer Top) {
    auto* Label = NewControl<TLabel>(Form, Form, Name, Left, Top, 90, 13);
    Label->SetCaption(Caption);
    return Label;
}

TEdit* NewCount(TForm* Form, const char* Name, const QString& Hint, Integer Left, Integer Top) {
    auto* Edit = NewControl<TEdit>(Form, Form, Name, Left, Top, 40, 21);
    Edit->SetText(QStringLiteral("0"));
    Edit->SetHint(Hint);
    Edit->SetShowHint(true);
    return Edit;
}
}  // namespace

TfrmnpqExport::TfrmnpqExport(TComponent* AOwner) : TForm(AOwner) {
    npqFormParts::SetUpDialog(this, "frmnpqExport", QStringLiteral("Exportar"));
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
    LabelCab->SetTop(170);
    LabelRod->SetTop(196);

    BtnTrocarDestinatario =
        npqFormParts::NewButton(this, "BtnTrocarDestinatario", QStringLiteral("Trocar Destinatário"), 8, 196);
    BtnTrocarDestinatario->SetWidth(120);
    BtnTrocarDestinatario->SetVisible(false);
}

TfrmnpqExport::~TfrmnpqExport() {
    cmbType->OnChange.Clear();
}

// ---- Format list ----------------------------------------------------------------------------------

Integer TfrmnpqExport::ItemTag(const TComboBox* ACombo, Integer Index) {
    if (Index < 0 || Index >= ACombo->Items()->Count()) {
        return 0;
    }
    return static_cast<Integer>(reinterpret_cast<std::intptr_t>(ACombo->Items()->Objects(Index)));
}

void TfrmnpqExport::AddItem(const QString& ACaption, Integer ATag, bool AIndexed) {
    TStrings* Items = cmbType->Items();
    const QString Caption =
        AIndexed ? ACaption + QStringLiteral(" - ") + QString::number(Items->Count()) : ACaption;
    Items->AddObject(Caption, reinterpret_cast<TObject*>(static_cast<std::intptr_t>(ATag)));
}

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
            cmbTypeChange(cmbType);
            return;
        }
    }
}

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

void TfrmnpqExport::Configurar2() {
    cmbType->Items()->Clear();
    if (PowerQuery != nullptr && PowerQuery->DataModel() != nullptr) {
        PowerQuery->DataModel()->ListExportFormats(cmbType->Items());
    }
    if ((PowerQuery != nullptr && PowerQuery->IsReport) || Preview != nullptr) {
        if (Preview != nullptr && Preview->SupportsExportType(nrwexNHZ)) {
            AddItem(QStringLiteral("Pemtor (*.nhz)"), 0, true);
        }
        TnpqPowerParam* Params = PowerQuery != nullptr ? PowerQuery->Params() : PowerParam;
        const bool Separa = Params != nullptr && Params->GetSeparadoresCount() > 0;
        nCheckBoxSeperar->SetChecked(Separa);
        nCheckBoxSeperar->SetEnabled(Separa);
    } else {
        nCheckBoxSeperar->SetChecked(false);
        nCheckBoxSeperar->SetEnabled(false);
    }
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
                AddItem(Class->GetDesc() + QStringLiteral(" (*.") + Class->GetExt() + u')', npqexRtf + T,
                        true);
            }
        }
        FNomeArquivo = Preview->GetTitulo().replace(u'.', u'_');
    }
    SelecionarPagina(TipoEnvio);
    LerConfiguracao();
    cmbTypeChange(cmbType);
}

void TfrmnpqExport::SelecionarPagina(TnrwTipoEnvio ATipo) {
    for (Integer I = 0; I < PageControlTipo->PageCount(); ++I) {
        TTabSheet* Page = PageControlTipo->Pages(I);
        if (Page->Tag() == ATipo && Page->TabVisible()) {
            PageControlTipo->SetActivePage(Page);
            return;
        }
    }
}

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
    FileType = Tag < npqexRtf ? TypeOfExtension(Extension.toLower(), cmbType->Items()->Strings(Index))
                              : static_cast<TnpqExportType>(Tag);
    if (FileType == npqExportUnknown) {
        ShowError(
            QStringLiteral("Erro: Não foi possível traduzir a extensão de arquivo %1 para um formato de "
                           "arquivo conhecido.")
                .arg(Extension.toUpper()));
        return;
    }
    cmdOptions->SetEnabled(FileType == npqExportComma || FileType == npqExportN || FileType == npqExportTab ||
                           FileType == npqExportText);
    const bool Lines = FileType == npqexHtml || FileType == npqexTxt || FileType == npqexCSV;
    for (TControl* C : std::initializer_list<TControl*>{LabelLinhas, LabelCab, EditIgnorarCabecalho, LabelRod,
                                                        EditIgnorarRodape}) {
        C->SetEnabled(Lines);
    }
}

// ---- Options, file chooser, help and keys ----------------------------------------------------------

void TfrmnpqExport::cmdOptionsClick(TObject*) {
    std::unique_ptr<TfrmnpqOptions> Options(rtl::CreateForm<TfrmnpqOptions>(nullptr));
    Options->chkNames->SetChecked(optNames);
    Options->txtPassword->SetText(optPassword);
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
    QString Name = txtFileName->Text().trimmed().isEmpty() ? Pattern : txtFileName->Text();
    const QString Caption =
        cmbType->ItemIndex() >= 0 ? cmbType->Items()->Strings(cmbType->ItemIndex()) : QString();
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

void TfrmnpqExport::FormKeyDown(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_F1) {
        Key = 0;
        cmdHelpClick(cmdHelp);
    } else if (Key == VK_RETURN && Shift.Empty()) {
        Key = 0;
        cmdOKClick(cmdOK);
    } else if (Key == 'Q' && Shift == TShiftState{ssCtrl}) {
        Key = 0;
        if (nCheckBoxSeperar->Enabled()) {
            nCheckBoxSeperar->SetChecked(!nCheckBoxSeperar->Checked());
        }
    }
}

void TfrmnpqExport::txtFileNameKeyUp(TObject*, Word& Key, TShiftState Shift) {
    if (Key == VK_DOWN && Shift == TShiftState{ssAlt}) {
        Key = 0;
        cmdDialogClick(cmdDialog);
    }
}

// ---- OK ----------------------------------------------------------------------------------------------

QString TfrmnpqExport::FileName() const {
    return txtFileName->Text();
}

bool TfrmnpqExport::ValidarArquivo() {
    QString Name = txtFileName->Text();
    if (Name.trimmed().isEmpty()) {
        ShowError(QStringLiteral("Erro: Nome de arquivo pode ser atribuído."));
        return false;
    }
    const QString Pattern = GetExtension();
    if (!Pattern.isEmpty()) {
        const QString Extension = Pattern.mid(1);
        if (!(Name.toUpper() + u'$').contains(Extension.toUpper() + u'$')) {
            Name += Extension.toLower();
        }
    }
    if (!Name.contains(u'/')) {
        Name = QDir(rtl::ProgramFolder()).filePath(Name);
    }
    txtFileName->SetText(Name);
    const QFileInfo Info(Name);
    QString Aside;
    if (Info.exists()) {
        if (npqUtil::ShowMessageDlg(QStringLiteral("O arquivo %1 já existe. \r\rVocê quer substituir-lo?")
                                        .arg(Info.fileName().toUpper()),
                                    mtConfirmation, mbYesNo) != mrYes) {
            return false;
        }
        // The old file waits beside the target until the export has ended.
        Aside = Info.absoluteFilePath() + QStringLiteral(".anterior~");
        for (int N = 1; QFileInfo::exists(Aside); ++N) {
            Aside = Info.absoluteFilePath() + QStringLiteral(".anterior%1~").arg(N);
        }
        if (Info.isDir() || !QFile::rename(Info.absoluteFilePath(), Aside)) {
            ShowError(QStringLiteral("Erro: O arquivo existente %1 não pode ser apagado")
                          .arg(Info.absoluteFilePath().toUpper()));
            return false;
        }
    }
    // The folder must take a file.
    QFile Probe(Name);
    if (!Probe.open(QIODevice::WriteOnly | QIODevice::Text)) {
        const QString Reason = !QFileInfo(Info.absolutePath()).isDir()
                                   ? QStringLiteral("O sistema não pode encontrar o caminho especificado.")
                                   : QStringLiteral("Acesso negado.");
        if (!Aside.isEmpty()) {
            QFile::rename(Aside, Info.absoluteFilePath());
        }
        ShowError(QStringLiteral("Não é possível criar o arquivo \"%1\". %2").arg(Name, Reason));
        return false;
    }
    Probe.close();
    Probe.remove();
    FArquivoAnterior = Aside;
    FArquivoSubstituido = Aside.isEmpty() ? QString() : Info.absoluteFilePath();
    return true;
}

void TfrmnpqExport::cmdOKClick(TObject*) {
    TTabSheet* Page = PageControlTipo->ActivePage();
    if (Page == TabSheetFileName && !ValidarArquivo()) {
        return;
    }
    SetModalResult(mrOk);
}

void TfrmnpqExport::ResolverArquivoAnterior(bool Sucesso) {
    if (FArquivoAnterior.isEmpty()) {
        return;
    }
    if (Sucesso) {
        QFile::remove(FArquivoAnterior);
    } else {
        QFile::remove(FArquivoSubstituido);
        QFile::rename(FArquivoAnterior, FArquivoSubstituido);
    }
    FArquivoAnterior.clear();
    FArquivoSubstituido.clear();
}

// ---- Export ------------------------------------------------------------------------------------------

bool TfrmnpqExport::Exportar(const QString& AFile, bool AReportMode) {
    TnpqExportType Type = FileType;
    if (AReportMode && Type == npqExportN && nCheckBoxSeperar->Checked()) {
        Type = npqexNHZ;
    }
    if (Type == npqExportUnknown) {
        return false;
    }
    if (IsTableFormat(Type)) {
        return PowerQuery != nullptr && PowerQuery->ExportTable(AFile, Type, true);
    }
    if (Type == npqExportN) {
        if (PowerQuery != nullptr) {
            return PowerQuery->ExportReport(AFile, optPassword, optPodeExportar);
        }
        return AReportMode && Preview != nullptr &&
               Preview->ExportReport(AFile, optPassword, optPodeExportar);
    }
    if (IsPreviewFormat(Type)) {
        if (!AReportMode || Preview == nullptr) {
            return false;
        }
        return Preview->PrintReportTo(static_cast<TnrwExportType>(Type - npqexRtf), AFile,
                                      nCheckBoxSeperar->Checked(), IntegerOf(EditIgnorarCabecalho),
                                      IntegerOf(EditIgnorarRodape), false);
    }
    return npqFile1::ExportRecordsToText(PowerQuery, AFile, Type, optNames, true);
}

bool TfrmnpqExport::Confirmado() {
    bool Result = false;
    try {
        Result = Exportar(FileName(), false);
    } catch (...) {
        ResolverArquivoAnterior(false);
        throw;
    }
    ResolverArquivoAnterior(Result);
    return Result;
}

void TfrmnpqExport::LerConfiguracao() {
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
    const QString Folder = Ini->ReadString(Section, QStringLiteral("Diretorio"), rtl::ProgramFolder());
    txtFileName->SetText(rtl::IncludeTrailingPathDelimiter(Folder) + FNomeArquivo);
    const Integer Tipo = Ini->ReadInteger(Section, QStringLiteral("Tipo"), 0);
    cmbType->SetItemIndex(Tipo >= 0 && Tipo < cmbType->Items()->Count() ? Tipo : 0);
    EditEmail->SetText(Ini->ReadString(Section, QStringLiteral("Emails"), QString()));
    QString Text = Ini->ReadString(Section, QStringLiteral("EmailTexto"), QString());
    MemoTextoEmail->Lines()->SetText(Text.replace(LineBreak, QStringLiteral("\r\n")));
}

void TfrmnpqExport::GravarConfiguracao() {
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniPrograma();
    Ini->WriteString(Section, QStringLiteral("Diretorio"), QFileInfo(txtFileName->Text()).absolutePath());
    Ini->WriteInteger(Section, QStringLiteral("Tipo"), cmbType->ItemIndex());
    Ini->WriteString(Section, QStringLiteral("Emails"), EditEmail->Text());
    QStringList Lines;
    for (Integer I = 0; I < MemoTextoEmail->Lines()->Count(); ++I) {
        Lines << MemoTextoEmail->Lines()->Strings(I);
    }
    Ini->WriteString(Section, QStringLiteral("EmailTexto"), Lines.join(LineBreak));
    nUtilArquivo::GravarIni(*Ini);
}

bool TfrmnpqExport::Confirmado2() {
    bool Result = false;
    try {
        TipoEnvio = static_cast<TnrwTipoEnvio>(PageControlTipo->ActivePage()->Tag());
        GravarConfiguracao();
        QString File = FileName();
        if (TipoEnvio != nrwteArquivo) {
            // A send never writes into the file page's folder.
            File = rtl::IncludeTrailingPathDelimiter(Preview->GetTempPath(QString(), nrwTempRequired)) +
                   Preview->GetTitulo() + QString::number(rtl::GetTickCount()) + GetExtension().mid(1);
            txtFileName->SetText(File);
        }
        Result = Exportar(File, true);
    } catch (const Exception& E) {
        ResolverArquivoAnterior(false);
        Preview->SendingFinished();
        ShowError(E.Message());
        return false;
    } catch (...) {
        ResolverArquivoAnterior(false);
        Preview->SendingFinished();
        throw;
    }
    ResolverArquivoAnterior(Result);
    Preview->SendingFinished();
    return Result;
}

// ---- Runs ----------------------------------------------------------------------------------------------

bool TfrmnpqExport::ExecutarDialogo() {
    bool Answered = false;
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
            cmbType->SetItemIndex(Ok && Index >= 0 && Index < cmbType->Items()->Count() ? Index : 0);
            cmbTypeChange(cmbType);
            Answered = true;
        }
    }
    if (Answered) {
        SetModalResult(mrOk);
        return true;
    }
    return ShowModal() == mrOk;
}

bool TfrmnpqExport::ShowExportDialog(TnpqPowerQuery* APowerQuery) {
    PowerQuery = APowerQuery;
    Configurar();
    if (ShowModal() != mrOk) {
        return false;
    }
    return Confirmado();
}

bool TfrmnpqExport::ShowExportDialog2(TnpqPowerQuery* APowerQuery, IReportPreview* APreview,
                                      TnpqPowerParam* APowerParam, TnrwTipoEnvio ATipoEnvio) {
    if (APreview == nullptr) {
        throw EnpqError(QStringLiteral("Erro: A exportação do relatório precisa da visualização"));
    }
    PowerParam = APowerParam;
    PowerQuery = APowerQuery;
    Preview = APreview;
    TipoEnvio = ATipoEnvio;
    FNomeArquivo.clear();
    Configurar2();
    if (!ExecutarDialogo()) {
        return false;
    }
    return Confirmado2();
}
