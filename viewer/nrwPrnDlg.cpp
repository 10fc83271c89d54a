/*
 * Builds the print dialog in code and keeps its controls, the selected printer, a working copy of
 * the report's font mappings and the defaults stored per printer in step. The caller hands over
 * fonts and escape sets, shows the form and, after OK, reads the choices back and has them saved.
 * Choosing another printer goes through CarregarInformacoes, which rereads the printer's details
 * and fonts and then its stored defaults. The selection is that of the global rtl::Printer().
 * FFontMan is the shared state: its fonts and the rows of lboxFont correspond by index.
 */
#include "viewer/nrwPrnDlg.h"

#include <QFontDialog>
#include <QPageSetupDialog>
#include <QPrinter>
#include <cmath>

#include "core/nUtilHelp.h"
#include "platform/classes/Registry.h"
#include "platform/classes/StringList.h"
#include "platform/os/UserInteraction.h"
#include "platform/printing/Printers.h"
#include "platform/widgets/Application.h"
#include "platform/widgets/Buttons.h"
#include "platform/widgets/DesktopInteraction.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/Spin.h"
#include "platform/widgets/StdCtrls.h"
#include "ui/nMessageDlg_U.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwCfgScapes.h"
#include "viewer/nrwFonts.h"
#include "viewer/nrwScapes.h"

TARNEX_IMPLEMENT_CLASS(TnrwPrinterSetup) {}

// Root of the per-user settings: LoadDefs and SaveDefs both append the printer's key name to it,
// so they must go on using the same path.
const QString TnrwPrinterSetup::RegistryBase = QStringLiteral("SOFTWARE\\Trelmo\\Printers\\");
// Part of the machine-wide path that LoadDefs tries when the user has no key for the printer;
// SaveDefs does not write there.
QString TnrwPrinterSetup::FallbackVendor = QStringLiteral("Tarnex");

namespace {

const QString NenhumaFonte = QStringLiteral("Nenhuma");
const QString NenhumConjunto = QStringLiteral("Nenhum");

// Round half to even.
Integer R(double Value) {
    // nearbyint follows the current rounding mode, which is to even unless changed: 2.5 gives 2
    // and 3.5 gives 4.
    return static_cast<Integer>(std::nearbyint(Value));
}

template <class T>
T* Novo(TnrwPrinterSetup* Form, TWinControl* Parent, const char* Nome, Integer Left, Integer Top,
        Integer Width, Integer Height) {
    auto* C = new T(Form);
    C->SetName(QString::fromLatin1(Nome));
    C->SetParent(Parent);
    C->SetBounds(Left, Top, Width, Height);
    return C;
}

TLabel* Rotulo(TnrwPrinterSetup* Form, TWinControl* Parent, const char* Nome, const QString& Texto,
               Integer Left, Integer Top, Integer Width = 80) {
    auto* L = Novo<TLabel>(Form, Parent, Nome, Left, Top, Width, 13);
    L->SetCaption(Texto);
    return L;
}

void SetItems(TStrings* Items, const QStringList& Values) {
    Items->BeginUpdate();
    Items->Clear();
    Items->AddStrings(Values);
    Items->EndUpdate();
}

// Blanks around the number are ignored; an empty text or one such as "12a" gives Default, so the
// page and reduction boxes can be read at any moment.
Integer ToIntDef(const QString& Text, Integer Default) {
    bool Ok = false;
    const Integer V = Text.trimmed().toInt(&Ok);
    return Ok ? V : Default;
}

}  // namespace

// Handlers are attached control by control while the form is built, so a value set before its
// handler is attached does not run it. The page limits, the fonts and the escape sets come later
// from the caller; the constructor itself fills only the printer list and the fixed entries.
TnrwPrinterSetup::TnrwPrinterSetup(TComponent* AOwner)
    : TForm(AOwner), FFontMan(std::make_unique<TnrwFontsMan>()) {
    SetName(QStringLiteral("nrwPrinterSetup"));
    SetCaption(QStringLiteral("Imprimir"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetKeyPreview(true);
    SetClientWidth(560);
    SetClientHeight(420);
    OnShow = MakeEvent(this, &TnrwPrinterSetup::FormShow);
    OnCloseQuery = MakeEvent(this, &TnrwPrinterSetup::FormCloseQuery);
    OnKeyUp = MakeEvent(this, &TnrwPrinterSetup::FormKeyUp);

    GroupBoxImpressora = Novo<TGroupBox>(this, this, "GroupBoxImpressora", 8, 4, 544, 120);
    GroupBoxImpressora->SetCaption(QStringLiteral("Impressora"));
    Rotulo(this, GroupBoxImpressora, "Label6", QStringLiteral("&Nome:"), 10, 22, 60);
    ComboBoxImpressora = Novo<TComboBox>(this, GroupBoxImpressora, "ComboBoxImpressora", 80, 18, 340, 21);
    ComboBoxImpressora->SetStyle(csDropDownList);
    ComboBoxImpressora->OnChange = MakeEvent(this, &TnrwPrinterSetup::ComboBoxImpressoraChange);
    Propriedades = Novo<TButton>(this, GroupBoxImpressora, "Propriedades", 430, 17, 100, 25);
    Propriedades->SetCaption(QStringLiteral("Propriedades..."));
    Propriedades->OnClick = MakeEvent(this, &TnrwPrinterSetup::PropriedadesClick);
    Rotulo(this, GroupBoxImpressora, "Label7", QStringLiteral("Status:"), 10, 46, 60);
    Status = Rotulo(this, GroupBoxImpressora, "Status", QString(), 80, 46, 440);
    Rotulo(this, GroupBoxImpressora, "Label8", QStringLiteral("Tipo:"), 10, 62, 60);
    Tipo = Rotulo(this, GroupBoxImpressora, "Tipo", QString(), 80, 62, 440);
    Rotulo(this, GroupBoxImpressora, "Label9", QStringLiteral("Onde:"), 10, 78, 60);
    Onde = Rotulo(this, GroupBoxImpressora, "Onde", QString(), 80, 78, 440);
    Rotulo(this, GroupBoxImpressora, "Label10", QStringLiteral("Comentário:"), 10, 94, 60);
    Comentario = Rotulo(this, GroupBoxImpressora, "Comentario", QString(), 80, 94, 440);
    LabelTipoImpressora = Rotulo(this, this, "LabelTipoImpressora", QString(), 8, 128, 544);

    GroupBox1 = Novo<TGroupBox>(this, this, "GroupBox1", 8, 146, 270, 96);
    GroupBox1->SetCaption(QStringLiteral("Intervalo de impressão"));
    Tudo = Novo<TRadioButton>(this, GroupBox1, "Tudo", 10, 18, 120, 17);
    Tudo->SetCaption(QStringLiteral("&Tudo"));
    Tudo->SetChecked(true);
    Paginas = Novo<TRadioButton>(this, GroupBox1, "Paginas", 10, 42, 70, 17);
    Paginas->SetCaption(QStringLiteral("Página&s"));
    Paginas->OnClick = MakeEvent(this, &TnrwPrinterSetup::PaginasClick);
    Selecao = Novo<TRadioButton>(this, GroupBox1, "Selecao", 10, 66, 120, 17);
    Selecao->SetCaption(QStringLiteral("Se&leção"));
    de = Rotulo(this, GroupBox1, "de", QStringLiteral("&de"), 84, 43, 20);
    EditFromPage = Novo<TEdit>(this, GroupBox1, "EditFromPage", 106, 40, 50, 21);
    Label5 = Rotulo(this, GroupBox1, "Label5", QStringLiteral("a&té"), 162, 43, 24);
    EditToPage = Novo<TEdit>(this, GroupBox1, "EditToPage", 190, 40, 50, 21);
    EditFromPage->OnChange = MakeEvent(this, &TnrwPrinterSetup::EditPageChange);
    EditToPage->OnChange = MakeEvent(this, &TnrwPrinterSetup::EditPageChange);

    GroupBox2 = Novo<TGroupBox>(this, this, "GroupBox2", 286, 146, 266, 96);
    GroupBox2->SetCaption(QStringLiteral("Cópias"));
    Rotulo(this, GroupBox2, "Label4", QStringLiteral("Número de &cópias:"), 10, 22, 110);
    NumeroDeCopias = Novo<TSpinEdit>(this, GroupBox2, "NumeroDeCopias", 130, 18, 60, 21);
    NumeroDeCopias->SetMinValue(0);
    NumeroDeCopias->SetMaxValue(0);
    NumeroDeCopias->SetValue(1);
    NumeroDeCopias->OnKeyDown = MakeEvent(this, &TnrwPrinterSetup::NumeroDeCopiasKeyDown);

    gbFont = Novo<TGroupBox>(this, this, "gbFont", 8, 246, 360, 136);
    gbFont->SetCaption(QStringLiteral("Mapeamento de Fontes"));
    lboxFont = Novo<TListBox>(this, gbFont, "lboxFont", 10, 18, 170, 108);
    lboxFont->OnClick = MakeEvent(this, &TnrwPrinterSetup::lboxFontClick);
    cboxFont = Novo<TComboBox>(this, gbFont, "cboxFont", 188, 18, 162, 21);
    cboxFont->SetStyle(csDropDownList);
    cboxFont->OnChange = MakeEvent(this, &TnrwPrinterSetup::cboxFontChange);
    edtSize = Novo<TEdit>(this, gbFont, "edtSize", 188, 46, 50, 21);
    edtSize->SetText(QStringLiteral("8"));
    edtSize->SetEnabled(false);
    edtSize->OnChange = MakeEvent(this, &TnrwPrinterSetup::edtSizeChange);
    edtSize->OnKeyPress = MakeEvent(this, &TnrwPrinterSetup::DigitsKeyPress);
    SpeedButton1 = Novo<TSpeedButton>(this, gbFont, "SpeedButton1", 244, 46, 23, 21);
    SpeedButton1->SetCaption(QStringLiteral("..."));
    SpeedButton1->OnClick = MakeEvent(this, &TnrwPrinterSetup::SpeedButton1Click);

    lbScapes = Rotulo(this, this, "lbScapes", QStringLiteral("ESC-Seqüência"), 376, 252, 100);
    cboxScapes = Novo<TComboBox>(this, this, "cboxScapes", 376, 268, 146, 21);
    cboxScapes->SetStyle(csDropDownList);
    cboxScapes->OnChange = MakeEvent(this, &TnrwPrinterSetup::cboxScapesChange);
    cboxScapes->OnKeyPress = MakeEvent(this, &TnrwPrinterSetup::cboxScapesKeyPress);
    bScapes = Novo<TButton>(this, this, "bScapes", 526, 267, 26, 23);
    bScapes->SetCaption(QStringLiteral("..."));
    bScapes->SetHint(QStringLiteral("Configurar ESC-Seqüência"));
    bScapes->SetShowHint(true);
    bScapes->OnClick = MakeEvent(this, &TnrwPrinterSetup::bScapesClick);

    Label1 = Rotulo(this, this, "Label1", QStringLiteral("Reduzir (pixel):"), 376, 296, 100);
    // A reduction: its label, edit and kind list on one row.
    const auto Reducao = [this](const char* Rotulo_, const char* NomeRotulo, const char* NomeEdit,
                                const char* NomeLista, const QString& Tipos, Integer Top, TLabel*& L,
                                TEdit*& E, TComboBox*& C) {
        L = Rotulo(this, this, NomeRotulo, QString::fromUtf8(Rotulo_), 376, Top + 3, 40);
        E = Novo<TEdit>(this, this, NomeEdit, 420, Top, 40, 21);
        E->SetText(QStringLiteral("0"));
        E->OnKeyPress = MakeEvent(this, &TnrwPrinterSetup::DigitsKeyPress);
        C = Novo<TComboBox>(this, this, NomeLista, 464, Top, 88, 21);
        C->SetStyle(csDropDownList);
        // SetText splits the text at its line breaks into five entries. Their order must match
        // TnrwReduz, because ReduzirAlturaTipo and ReduzirLarguraTipo cast the position to it.
        C->Items()->SetText(Tipos);
        C->SetItemIndex(0);
    };
    Reducao("Altura:", "Label2", "edtAltura", "cboxTipoAltura",
            QStringLiteral("Rodapé\nCabeçalho\nAmbos\nAlter. Rod.\nAlter. Cab."), 311, Label2, edtAltura,
            cboxTipoAltura);
    Reducao("Largura:", "Label3", "edtLargura", "cboxTipoLargura",
            QStringLiteral("Direita\nEsquerda\nAmbos\nAlter. Dir.\nAlter. Esq."), 335, Label3, edtLargura,
            cboxTipoLargura);

    gbOptions = Novo<TGroupBox>(this, this, "gbOptions", 8, 384, 360, 30);
    cbConvertToOEM = Novo<TCheckBox>(this, gbOptions, "cbConvertToOEM", 6, 8, 110, 17);
    cbConvertToOEM->SetCaption(QStringLiteral("Converte para OEM"));
    cbIgnoreFontStyles = Novo<TCheckBox>(this, gbOptions, "cbIgnoreFontStyles", 118, 8, 120, 17);
    cbIgnoreFontStyles->SetCaption(QStringLiteral("Ignora o estilo das fontes"));
    cbExcluiAcentos = Novo<TCheckBox>(this, gbOptions, "cbExcluiAcentos", 240, 8, 116, 17);
    cbExcluiAcentos->SetCaption(QStringLiteral("Ignora acentuações"));

    Ajuda = Novo<TButton>(this, this, "Ajuda", 376, 388, 56, 25);
    Ajuda->SetCaption(QStringLiteral("&Ajuda"));
    Ajuda->OnClick = MakeEvent(this, &TnrwPrinterSetup::AjudaClick);
    OK = Novo<TButton>(this, this, "OK", 436, 388, 56, 25);
    OK->SetCaption(QStringLiteral("OK"));
    OK->SetDefault(true);
    // The button only sets the modal result; FormCloseQuery may still refuse to close.
    OK->SetModalResult(mrOk);
    Cancelar = Novo<TButton>(this, this, "Cancelar", 496, 388, 56, 25);
    Cancelar->SetCaption(QStringLiteral("Cancelar"));
    Cancelar->SetCancel(true);
    Cancelar->SetModalResult(mrCancel);

    try {
        SetItems(ComboBoxImpressora->Items(), rtl::Printer().Printers());
    } catch (const Exception&) {
        // No printer list: AtualizarComboBox reports it.
    }
    UpdateRangeControls();
}

TnrwPrinterSetup::~TnrwPrinterSetup() {
    // The controls go after this part of the form: no handler of it may run then.
    OnShow.Clear();
    OnCloseQuery.Clear();
    OnKeyUp.Clear();
    for (TComboBox* C : {ComboBoxImpressora, cboxFont, cboxScapes})
        C->OnChange.Clear();
    for (TEdit* E : {EditFromPage, EditToPage, edtSize})
        E->OnChange.Clear();
    lboxFont->OnClick.Clear();
    Paginas->OnClick.Clear();
}

// ---- Printer ------------------------------------------------------------------------------------

QString TnrwPrinterSetup::StatusText(Cardinal Status, Integer Jobs) {
    // Waiting jobs take precedence over the status, so a printer with both jobs and an error shows
    // the job count.
    if (Jobs > 0) {
        return QStringLiteral("Imprimindo: %1 documento(s) aguardando").arg(Jobs);
    }
    static const struct {
        Cardinal Value;
        const char* Text;
    } Table[] = {
        {0, "Pronta"},
        {1, "Em pausa"},
        {2, "Erro"},
        {4, "Exclusão pendente"},
        {8, "Papel trancado"},
        {16, "Sem papel"},
        {32, "Manual Feed"},
        {64, "Problema no papel"},
        {128, "Deslidada"},
        {256, "Ativa"},
        {512, "Ocupada"},
        {1024, "Imprimindo"},
        {2048, "Fila cheia"},
        {4096, "Não avaliada"},
        {8192, "Aguardando"},
        {16384, "Processando"},
        {32768, "Inicializando"},
        {65536, "Fervendo"},
        {131072, "Toner baixo"},
        {262144, "Sem toner"},
        {524288, "Page Punt"},
        {1048576, "Interverção do usuário"},
        {2097152, "Sem memória"},
        {4194304, "Tampa aberta"},
    };
    // The status is compared as a whole, not bit by bit: 16 gives "Sem papel", while 18, the sum
    // of 16 and 2, matches no row and gives an empty text.
    for (const auto& Row : Table) {
        if (Row.Value == Status)
            return QString::fromUtf8(Row.Text);
    }
    return QString();
}

QString TnrwPrinterSetup::KeyName(const QString& PrinterName) {
    // The backslash separates registry keys, so a shared printer's name must lose it:
    // \\server\laser becomes ,,server,laser and stays one key. LoadDefs and SaveDefs treat font
    // names in the same way.
    return QString(PrinterName).replace(QLatin1Char('\\'), QLatin1Char(','));
}

// Brings the printer list and its selection in line with rtl::Printer(). Throws when no printer is
// selected, so the callers do not reach their next steps, which need one.
void TnrwPrinterSetup::AtualizarComboBox() {
    TPrinter& P = rtl::Printer();
    const Integer Index = P.PrinterIndex();
    if (Index < 0) {
        throw Exception(
            QStringLiteral("Nenhuma impressora encontrada. Para seguir com a impressão instale uma "
                           "impressora."));
    }
    const QStringList Nomes = P.Printers();
    if (ComboBoxImpressora->Items()->ToStringList() != Nomes) {
        SetItems(ComboBoxImpressora->Items(), Nomes);
    }
    ComboBoxImpressora->SetItemIndex(Index);
}

// Rereads what depends on the printer in a fixed order: the printer's fonts, the widths of the
// report fonts, then the stored defaults. At the end the first font is selected and lboxFontClick
// is called directly, so that the mapping controls show what LoadDefs has just loaded.
void TnrwPrinterSetup::CarregarInformacoes() {
    try {
        const TPrinterInfo I = rtl::Printer().Info();
        Status->SetCaption(StatusText(I.Status, I.Jobs));
        Status->Font()->SetColor(I.Status != 0 ? clHighlight : Font()->Color());
        Tipo->SetCaption(I.Driver);
        Onde->SetCaption(I.Port);
        Comentario->SetCaption(I.Comment);
    } catch (const std::exception& E) {
        // A printer that gives no details is reported, and the fonts and defaults below are loaded
        // all the same.
        nDialogs::nShowException(E);
    }
    RefreshFontList();
    FillReportFonts();
    LoadDefs();
    if (lboxFont->Items()->Count() > 0)
        lboxFont->SetItemIndex(0);
    lboxFontClick(lboxFont);
}

void TnrwPrinterSetup::RefreshFontList() {
    // When RefreshAllFonts returns false the combo box keeps its entries, and the selected mapping
    // is not shown anew.
    if (!FFontMan->RefreshAllFonts())
        return;
    TStringList* Todas = FFontMan->AllFonts();
    QStringList Nomes{NenhumaFonte};
    for (Integer I = 0; I < Todas->Count(); ++I)
        Nomes << Todas->Strings(I);
    SetItems(cboxFont->Items(), Nomes);
    if (lboxFont->Items()->Count() > 0) {
        if (lboxFont->ItemIndex() < 0)
            lboxFont->SetItemIndex(0);
        lboxFontClick(lboxFont);
    }
}

// Rebuilds the rows, such as "Courier New : 10", and measures each report font anew; FontGlyphs
// compares printer fonts with these widths. A row's position is used as the index into FFontMan,
// so the list must not be sorted or filtered.
void TnrwPrinterSetup::FillReportFonts() {
    QStringList Itens;
    for (Integer I = 0; I < FFontMan->FontsCount(); ++I) {
        const TFont* F = FFontMan->Fonts(I);
        Itens << F->Name() + QStringLiteral(" : ") + QString::number(F->Size());
        TnrwDataFont Dados = FFontMan->FontsData(I);
        Dados.Width = FFontMan->GetWidth(F);
        FFontMan->SetFontsData(I, Dados);
    }
    const Integer Antes = lboxFont->ItemIndex();
    SetItems(lboxFont->Items(), Itens);
    if (Antes >= 0 && Antes < lboxFont->Items()->Count())
        lboxFont->SetItemIndex(Antes);
}

// Takes a copy of the caller's fonts, so edits reach the caller only through SaveToFonts. Then
// looks for a printer with a usable canvas, starting with the current one. A printer found this
// way stays selected in rtl::Printer(); if none is usable, the list of report fonts remains empty
// and no defaults are loaded here.
void TnrwPrinterSetup::LoadFromFonts(const TnrwFontsMan* AFontMan) {
    FFontMan->Assign(*AFontMan);
    TPrinter& P = rtl::Printer();
    const Integer Inicio = P.PrinterIndex();
    bool Primeira = true;
    for (;;) {
        try {
            RefreshFontList();
            lboxFont->Items()->Clear();
            if (!FFontMan->CreateOrRefreshCanvasPrinter()) {
                throw EPrinter(
                    QStringLiteral("A impressora %1 não oferece uma área de desenho.").arg(P.DeviceName()));
            }
            break;
        } catch (const Exception& E) {
            // With three printers and number 1 current, the attempts go 1, 2, 0 and 1 again. The
            // first failure brings the message about the printer, those of 2 and 0 pass in
            // silence, and the second failure of 1 ends the search with the final message.
            if (Primeira) {
                Primeira = false;
                nDialogs::nShowException(
                    Exception(QStringLiteral("A impressora não está pronta.\r\nConfira os dados na janela "
                                             "de impressão!\r\n\r\n") +
                              E.Message()));
            } else if (P.PrinterIndex() == Inicio) {
                nDialogs::nShowException(
                    Exception(QStringLiteral("Nenhuma impressora está pronta.\r\nVerifique as impressoras "
                                             "instaladas no sistema!\r\n\r\n") +
                              E.Message()));
                return;
            }
            const Integer Total = static_cast<Integer>(P.Printers().size());
            if (Total == 0)
                return;
            P.SetPrinterIndex((P.PrinterIndex() + 1) % Total);
            ComboBoxImpressora->SetItemIndex(P.PrinterIndex());
        }
    }
    FillReportFonts();
    LoadDefs();
    if (lboxFont->Items()->Count() > 0)
        lboxFont->SetItemIndex(0);
    lboxFontClick(lboxFont);
}

void TnrwPrinterSetup::SaveToFonts(TnrwFontsMan* AFontMan) const {
    AFontMan->Assign(*FFontMan);
}

// Keeps the pointer without taking ownership, so the list must live as long as the dialog may use
// it. A null list leaves only the first entry. The former position is kept if it still fits;
// otherwise nothing is selected until LoadDefs or the user chooses.
void TnrwPrinterSetup::LoadScapes(TnrwScapesList* AScapesList) {
    FScapesList = AScapesList;
    const Integer Antes = cboxScapes->ItemIndex();
    QStringList Nomes{NenhumConjunto};
    if (FScapesList) {
        for (Integer I = 0; I < FScapesList->Count(); ++I)
            Nomes << FScapesList->ScapesItem(I)->Name();
    }
    SetItems(cboxScapes->Items(), Nomes);
    cboxScapes->SetItemIndex(Antes >= 0 && Antes < Nomes.size() ? Antes : -1);
}

void TnrwPrinterSetup::SelectScapes(const QString& Name) {
    const Integer I = cboxScapes->Items()->IndexOf(Name);
    // A name that is not in the box falls back to the first entry, which means no set.
    cboxScapes->SetItemIndex(I >= 0 ? I : 0);
}

// ---- Per-printer defaults -----------------------------------------------------------------------

void TnrwPrinterSetup::LoadDefs() {
    // Loads the options stored for the selected printer into the controls and the stored mappings
    // into FFontMan. An option that is not stored keeps the control's setting, so a caller can
    // preset it. If the printer's name cannot be had, nothing changes.
    QString Nome;
    try {
        Nome = rtl::Printer().DeviceName();
    } catch (const Exception&) {
        return;
    }
    const QString Chave = KeyName(Nome);
    // SemConjunto: a key was found but names no set, so defaults may be picked for a text printer.
    // ComConjunto: the key holds a set, even one no longer known, and that choice stands. With no
    // key at all both stay false.
    bool SemConjunto = false;
    bool ComConjunto = false;

    TRegistry Reg(KEY_READ);
    Reg.SetRootKey(HKEY_CURRENT_USER);
    QString Base = QStringLiteral("\\") + RegistryBase + Chave;
    bool Aberta = Reg.OpenKeyReadOnly(Base);
    if (!Aberta) {
        // The machine-wide key serves only when the user has none; the two are not merged. Base
        // moves with it, so the font mappings are read from the same place.
        Reg.SetRootKey(HKEY_LOCAL_MACHINE);
        Base = QStringLiteral("\\SOFTWARE\\") + FallbackVendor + QStringLiteral("\\Printers\\") + Chave;
        Aberta = Reg.OpenKeyReadOnly(Base);
    }
    const auto Inteiro = [&](const char* Valor, auto&& Aplicar) {
        const QString N = QString::fromLatin1(Valor);
        if (!Reg.ValueExists(N))
            return;
        try {
            Aplicar(Reg.ReadInteger(N));
        } catch (const Exception&) {
            // A value of another type keeps the dialog's setting.
        }
    };
    if (Aberta) {
        Inteiro("ConvertToOEM", [&](Integer V) { cbConvertToOEM->SetChecked(V != 0); });
        Inteiro("IgnoreFontStyles", [&](Integer V) { cbIgnoreFontStyles->SetChecked(V != 0); });
        Inteiro("ExcluiAcentos", [&](Integer V) { cbExcluiAcentos->SetChecked(V != 0); });
        Inteiro("ReduzirAltura", [&](Integer V) { edtAltura->SetText(QString::number(V)); });
        Inteiro("ReduzirLargura", [&](Integer V) { edtLargura->SetText(QString::number(V)); });
        Inteiro("ReduzirLarguraTipo", [&](Integer V) {
            // A position outside the list, for example 7 among five entries, becomes 0.
            cboxTipoLargura->SetItemIndex(V >= 0 && V < cboxTipoLargura->Items()->Count() ? V : 0);
        });
        Inteiro("ReduzirAlturaTipo", [&](Integer V) {
            cboxTipoAltura->SetItemIndex(V >= 0 && V < cboxTipoAltura->Items()->Count() ? V : 0);
        });
        if (Reg.ValueExists(QStringLiteral("Scapes"))) {
            QString Conjunto;
            try {
                Conjunto = Reg.ReadString(QStringLiteral("Scapes"));
            } catch (const Exception&) {
            }
            SelectScapes(Conjunto);
            ComConjunto = true;
        } else {
            SemConjunto = true;
        }
    }

    bool Texto = false;
    try {
        Texto = npqUtil::IsTextPrinter();
    } catch (const Exception&) {
    }
    // Defaults for a text printer whose key names no set. Printing to a file gets the set
    // "Arquivo" and, with the flag cleared, no default fonts; any other port gets the other set
    // and the default fonts below.
    if (SemConjunto && Texto) {
        QString Porta;
        try {
            Porta = rtl::Printer().Port();
        } catch (const Exception&) {
        }
        if (Porta.compare(QLatin1String("FILE:"), Qt::CaseInsensitive) == 0) {
            SelectScapes(QStringLiteral("Arquivo"));
            SemConjunto = false;
        } else {
            SelectScapes(QStringLiteral("Epson"));
        }
    } else {
        // Reached for graphic printers, for a stored set and when there is no key. A stored set is
        // left as selected; otherwise the first entry is chosen.
        if (!ComConjunto)
            cboxScapes->SetItemIndex(cboxScapes->Items()->Count() > 0 ? 0 : -1);
        SemConjunto = false;
    }

    // The mappings form a chain: each font key below the one opened last.
    for (Integer I = 0; I < FFontMan->FontsCount(); ++I) {
        const TFont* F = FFontMan->Fonts(I);
        // For Arial 8 and then Courier New 10, the first path ends in Arial\8 and the second
        // continues below it, ending in Courier New\10, because Base moves on to each key opened.
        // SaveDefs writes the same chain, so both must visit the fonts in the same order.
        const QString Caminho = Base + QStringLiteral("\\") + Chave + QStringLiteral("\\") +
                                KeyName(F->Name()) + QStringLiteral("\\") + QString::number(F->Size());
        QString NomeFonte;
        Integer Tamanho = 0;
        if (Aberta && Reg.OpenKeyReadOnly(Caminho)) {
            Base = Caminho;
            // A key without a name, or with values that cannot be read, leaves the font's mapping
            // as it is, but the chain still continues from it.
            if (!Reg.ValueExists(QStringLiteral("Name")))
                continue;
            try {
                NomeFonte = Reg.ReadString(QStringLiteral("Name"));
                Tamanho =
                    Reg.ValueExists(QStringLiteral("Size")) ? Reg.ReadInteger(QStringLiteral("Size")) : 0;
            } catch (const Exception&) {
                continue;
            }
        } else if (SemConjunto) {
            // Sizes 8 and 10 have a default text font; other sizes keep the mapping they have.
            if (F->Size() == 8) {
                NomeFonte = TnrwFontsMan::TextFontName(2);
            } else if (F->Size() == 10) {
                NomeFonte = TnrwFontsMan::TextFontName(0);
            } else {
                continue;
            }
        }
        if (NomeFonte.isEmpty()) {
            // With neither a stored nor a default name the mapping goes, so one loaded for another
            // printer does not linger.
            FFontMan->DeleteConv(I);
            continue;
        }
        TFont* Conv = FFontMan->GetOrCopyToConv(I);
        Conv->SetName(NomeFonte);
        // A missing size reads as 0 and leaves the size the mapping already has.
        if (Tamanho > 1)
            Conv->SetSize(Tamanho);
    }
}

// Writes the dialog's choices to the current user's key for the selected printer, in the form
// LoadDefs reads. RunPrintDialog calls it only after an accepted choice.
void TnrwPrinterSetup::SaveDefs() {
    QString Nome;
    try {
        Nome = rtl::Printer().DeviceName();
    } catch (const Exception&) {
        return;
    }
    const QString Chave = KeyName(Nome);
    TRegistry Reg;
    Reg.SetRootKey(HKEY_CURRENT_USER);
    QString Base = QStringLiteral("\\") + RegistryBase + Chave;
    try {
        if (!Reg.OpenKey(Base, true))
            return;
        Reg.WriteInteger(QStringLiteral("ConvertToOEM"), cbConvertToOEM->Checked() ? 1 : 0);
        Reg.WriteInteger(QStringLiteral("IgnoreFontStyles"), cbIgnoreFontStyles->Checked() ? 1 : 0);
        Reg.WriteInteger(QStringLiteral("ExcluiAcentos"), cbExcluiAcentos->Checked() ? 1 : 0);
        Reg.WriteInteger(QStringLiteral("ReduzirAltura"), ReduzirAltura());
        Reg.WriteInteger(QStringLiteral("ReduzirLargura"), ReduzirLargura());
        Reg.WriteInteger(QStringLiteral("ReduzirLarguraTipo"), cboxTipoLargura->ItemIndex());
        Reg.WriteInteger(QStringLiteral("ReduzirAlturaTipo"), cboxTipoAltura->ItemIndex());
        Reg.WriteString(QStringLiteral("Scapes"), cboxScapes->Text());
        // The chain written before goes, so a mapping removed since does not come back.
        Reg.DeleteKey(Base + QStringLiteral("\\") + Chave);
        for (Integer I = 0; I < FFontMan->FontsCount(); ++I) {
            const TFont* Conv = FFontMan->FontsConv(I);
            // Fonts without a mapping get no key, and Base stays where it is; LoadDefs then finds
            // no key for them and goes on from the same Base.
            if (Conv == nullptr || Conv->Name().isEmpty())
                continue;
            const TFont* F = FFontMan->Fonts(I);
            const QString Caminho = Base + QStringLiteral("\\") + Chave + QStringLiteral("\\") +
                                    KeyName(F->Name()) + QStringLiteral("\\") + QString::number(F->Size());
            if (!Reg.OpenKey(Caminho, true))
                continue;
            Base = Caminho;
            Reg.WriteString(QStringLiteral("Name"), Conv->Name());
            if (Conv->Size() > 1)
                Reg.WriteInteger(QStringLiteral("Size"), Conv->Size());
        }
    } catch (const Exception&) {
        // A registry that cannot be written keeps the dialog's choices for this job only.
    }
}

// ---- Properties ---------------------------------------------------------------------------------

Integer TnrwPrinterSetup::Copies() const {
    return NumeroDeCopias->Value();
}
void TnrwPrinterSetup::SetCopies(Integer Value) {
    NumeroDeCopias->SetValue(Value);
}
Integer TnrwPrinterSetup::FromPage() const {
    return ToIntDef(EditFromPage->Text(), 0);
}
void TnrwPrinterSetup::SetFromPage(Integer Value) {
    EditFromPage->SetText(QString::number(Value));
}
Integer TnrwPrinterSetup::ToPage() const {
    return ToIntDef(EditToPage->Text(), 0);
}
void TnrwPrinterSetup::SetToPage(Integer Value) {
    EditToPage->SetText(QString::number(Value));
}

// Pushes only the "from" box up to the limit, as SetMaxPage pulls only the "to" box down. Other
// mismatches are left to FormCloseQuery.
void TnrwPrinterSetup::SetMinPage(Integer Value) {
    FMinPage = Value;
    if (FromPage() < Value)
        SetFromPage(Value);
    UpdateRangeControls();
}

void TnrwPrinterSetup::SetMaxPage(Integer Value) {
    FMaxPage = Value;
    if (ToPage() > Value)
        SetToPage(Value);
    UpdateRangeControls();
}

void TnrwPrinterSetup::UpdateRangeControls() {
    // A report of one page offers no range: 1 - 1 is 0, and the page and selection controls are
    // disabled.
    const bool Varias = FMaxPage - FMinPage > 0;
    EditFromPage->SetEnabled(Varias);
    de->SetEnabled(Varias);
    EditToPage->SetEnabled(Varias);
    Label5->SetEnabled(Varias);
    Paginas->SetEnabled(Varias);
    Selecao->SetEnabled(Varias);
}

TPrintRange TnrwPrinterSetup::PrintRange() const {
    if (Paginas->Checked())
        return prPageNums;
    if (Selecao->Checked())
        return prSelection;
    return prAllPages;
}

void TnrwPrinterSetup::SetPrintRange(TPrintRange Value) {
    Tudo->SetChecked(Value == prAllPages);
    Selecao->SetChecked(Value == prSelection);
    Paginas->SetChecked(Value == prPageNums);
}

bool TnrwPrinterSetup::ConvertToOEM() const {
    return cbConvertToOEM->Checked();
}
bool TnrwPrinterSetup::IgnoreFontStyles() const {
    return cbIgnoreFontStyles->Checked();
}
bool TnrwPrinterSetup::ExcluiAcentos() const {
    return cbExcluiAcentos->Checked();
}
Integer TnrwPrinterSetup::ReduzirAltura() const {
    return ToIntDef(edtAltura->Text(), 0);
}
Integer TnrwPrinterSetup::ReduzirLargura() const {
    return ToIntDef(edtLargura->Text(), 0);
}

TnrwReduz TnrwPrinterSetup::ReduzirLarguraTipo() const {
    // No selection, -1, becomes 0; the upper bound 4 is the last of the five entries.
    return static_cast<TnrwReduz>(std::clamp(cboxTipoLargura->ItemIndex(), 0, 4));
}

TnrwReduz TnrwPrinterSetup::ReduzirAlturaTipo() const {
    return static_cast<TnrwReduz>(std::clamp(cboxTipoAltura->ItemIndex(), 0, 4));
}

Integer TnrwPrinterSetup::ScapesIndex() const {
    // No selection and the first entry both give 0. The preview takes a value above 0 as a chosen
    // set, and so as text printing.
    return std::max(cboxScapes->ItemIndex(), 0);
}

// ---- Fonts --------------------------------------------------------------------------------------

Integer TnrwPrinterSetup::SelectedFont() const {
    const Integer I = lboxFont->ItemIndex();
    // The row must also exist in FFontMan, so that callers can use the result as an index without
    // a further check; -1 means none.
    return I >= 0 && I < FFontMan->FontsCount() ? I : -1;
}

QList<Integer> TnrwPrinterSetup::FontGlyphs(Integer Index) const {
    QList<Integer> Glyphs;
    const TnrwDataFont Dados = FFontMan->AllFontsData(Index - 1);
    if (Index < 1)
        return Glyphs;
    if (Dados.PitchAndFamily & TMPF_DEVICE) {
        Glyphs << 0;
        const Integer Sel = SelectedFont();
        if (Sel >= 0) {
            const double W = FFontMan->FontsData(Sel).Width;
            // 2 marks a printer font within about 10% of the selected report font's width: for
            // 100, widths from 90 to 110 qualify.
            if (Dados.Width >= R(0.9 * W) && Dados.Width <= R(1.1 * W))
                Glyphs << 2;
        }
    }
    if (Dados.PitchAndFamily & TMPF_TRUETYPE)
        Glyphs << 1;
    return Glyphs;
}

void TnrwPrinterSetup::lboxFontClick(TObject*) {
    const Integer Sel = SelectedFont();
    if (Sel < 0)
        return;
    const TFont* Conv = FFontMan->FontsConv(Sel);
    if (Conv != nullptr) {
        // IndexOf gives -1 when the box does not offer the mapped font; the box then shows no
        // choice while the mapping itself remains.
        cboxFont->SetItemIndex(cboxFont->Items()->IndexOf(Conv->Name()));
        edtSize->SetText(QString::number(Conv->Size()));
        edtSize->SetEnabled(true);
    } else {
        cboxFont->SetItemIndex(cboxFont->Items()->IndexOf(NenhumaFonte));
        edtSize->SetText(QString::number(FFontMan->Fonts(Sel)->Size()));
        edtSize->SetEnabled(false);
    }
}

void TnrwPrinterSetup::cboxFontChange(TObject*) {
    const Integer Sel = SelectedFont();
    if (Sel < 0) {
        if (lboxFont->CanFocus())
            lboxFont->SetFocus();
        return;
    }
    const Integer Escolha = cboxFont->ItemIndex();
    // Position 0 removes the mapping, a higher one creates or changes it, and -1 changes nothing.
    // Choice 3 takes AllFontsData(2), because of the leading entry.
    if (Escolha > 0) {
        TFont* Conv = FFontMan->GetOrCopyToConv(Sel);
        Conv->SetName(cboxFont->Items()->Strings(Escolha));
        FFontMan->SetFontsData(Sel, FFontMan->AllFontsData(Escolha - 1));
        edtSize->SetText(QString::number(Conv->Size()));
        edtSize->SetEnabled(true);
    } else if (Escolha == 0) {
        FFontMan->DeleteConv(Sel);
        edtSize->SetEnabled(false);
    }
}

void TnrwPrinterSetup::edtSizeChange(TObject*) {
    const Integer Sel = SelectedFont();
    if (Sel < 0 || !edtSize->Enabled())
        return;
    bool Ok = false;
    const Integer Tamanho = edtSize->Text().trimmed().toInt(&Ok);
    // An empty or unreadable size is ignored, so the mapping keeps the last number read.
    if (!Ok)
        return;
    FFontMan->GetOrCopyToConv(Sel)->SetSize(Tamanho);
}

void TnrwPrinterSetup::SpeedButton1Click(TObject*) {
    const Integer Sel = SelectedFont();
    if (Sel < 0) {
        if (lboxFont->CanFocus())
            lboxFont->SetFocus();
        return;
    }
    TFont* Conv = FFontMan->GetOrCopyToConv(Sel);
    QFontDialog Dialogo(Conv->ToQFont(), nullptr);
    Dialogo.setObjectName(QStringLiteral("FontDialog"));
    Dialogo.setWindowTitle(QStringLiteral("Fonte"));
    TModalDialog Janela(Dialogo);
    if (rtl::Interaction().ShowModal(Janela) != mrOk)
        return;
    const QFont Escolhida = Dialogo.selectedFont();
    const Integer I = cboxFont->Items()->IndexOf(Escolhida.family());
    // Only fonts that cboxFont offers are accepted; 0 is the "Nenhuma" entry and -1 means not
    // found.
    if (I <= 0)
        return;
    cboxFont->SetItemIndex(I);
    Conv->SetName(Escolhida.family());
    // Qt gives -1 for a font sized in pixels, and the mapping's size is then kept.
    if (Escolhida.pointSize() > 0)
        Conv->SetSize(Escolhida.pointSize());
    TFontStyles Estilo;
    if (Escolhida.bold())
        Estilo.Include(fsBold);
    if (Escolhida.italic())
        Estilo.Include(fsItalic);
    if (Escolhida.underline())
        Estilo.Include(fsUnderline);
    if (Escolhida.strikeOut())
        Estilo.Include(fsStrikeOut);
    Conv->SetStyle(Estilo);
    edtSize->SetText(QString::number(Conv->Size()));
    edtSize->SetEnabled(true);
    FFontMan->SetFontsData(Sel, FFontMan->AllFontsData(I - 1));
}

// ---- Sets, printer, range, keys -----------------------------------------------------------------

void TnrwPrinterSetup::cboxScapesChange(TObject*) {
    // The reductions can be edited only while no escape set is chosen; -1 counts as none.
    const bool Grafico = cboxScapes->ItemIndex() < 1;
    for (TControl* C : std::initializer_list<TControl*>{Label1, Label2, edtAltura, Label3, edtLargura,
                                                        cboxTipoLargura, cboxTipoAltura}) {
        C->SetEnabled(Grafico);
    }
}

void TnrwPrinterSetup::bScapesClick(TObject*) {
    if (FScapesList == nullptr)
        return;
    auto* Editor = new TfrmCfgScapes(this);
    // The sets are written back only on OK. The editor is deleted on both ways out, and an
    // exception goes on to the caller.
    try {
        Editor->LoadFromESCList(*FScapesList);
        if (Editor->ShowModal() == mrOk) {
            Editor->SaveToESCList(*FScapesList);
            if (OnSaveScapes)
                OnSaveScapes(FScapesList);
        }
    } catch (...) {
        delete Editor;
        throw;
    }
    delete Editor;
    // The names or the number of sets may have changed, so the box is refilled; LoadScapes keeps
    // the position, not the name.
    LoadScapes(FScapesList);
}

void TnrwPrinterSetup::PropriedadesClick(TObject*) {
    try {
        QPrinter Impressora;
        Impressora.setPrinterName(rtl::Printer().DeviceName());
        QPageSetupDialog Dialogo(&Impressora, nullptr);
        Dialogo.setObjectName(QStringLiteral("PrinterSetupDialog"));
        TModalDialog Janela(Dialogo);
        rtl::Interaction().ShowModal(Janela);
    } catch (const Exception& E) {
        nDialogs::nShowException(E);
    }
    AtualizarComboBox();
    CarregarInformacoes();
}

void TnrwPrinterSetup::ComboBoxImpressoraChange(TObject*) {
    // The selection comes first, since CarregarInformacoes asks rtl::Printer() for the details.
    // The defaults stored for the new printer then replace the settings in the dialog.
    rtl::Printer().SetPrinterIndex(ComboBoxImpressora->ItemIndex());
    CarregarInformacoes();
}

void TnrwPrinterSetup::PaginasClick(TObject*) {
    // EditPageChange ticks this option while the user types. Without the test on EditToPage,
    // typing there could throw the focus back to the first box.
    if (Visible() && EditFromPage->CanFocus() && !EditToPage->Focused())
        EditFromPage->SetFocus();
}

void TnrwPrinterSetup::EditPageChange(TObject*) {
    // Typing a page number implies a page range. Changes made by the program can do the same, so
    // the print range must be set after them.
    Paginas->SetChecked(true);
}

void TnrwPrinterSetup::AjudaClick(TObject*) {
    nUtilHelp::AbrirAjuda(QStringLiteral("Pemtor.Impressao_02.htm"));
}

void TnrwPrinterSetup::DigitsKeyPress(TObject*, QChar& Key) {
    // 8 is Backspace, which must pass for corrections; setting 0 swallows any other key, a minus
    // sign included.
    if (!(Key >= QLatin1Char('0') && Key <= QLatin1Char('9')) && Key != QChar(8))
        Key = QChar(0);
}

void TnrwPrinterSetup::cboxScapesKeyPress(TObject*, QChar& Key) {
    if (Key == QChar(8))
        Key = QChar(0);
}

void TnrwPrinterSetup::NumeroDeCopiasKeyDown(TObject*, Word& Key, TShiftState) {
    if (Key == VK_ESCAPE) {
        Key = 0;
        Cancelar->Click();
    } else if (Key == VK_RETURN) {
        Key = 0;
        OK->Click();
    }
}

void TnrwPrinterSetup::FormKeyUp(TObject*, Word& Key, TShiftState) {
    if (Key == VK_F1)
        AjudaClick(this);
}

void TnrwPrinterSetup::FormShow(TObject*) {
    // Runs each time the form is shown, after the caller has filled it, so the stored defaults are
    // applied once more over the caller's values.
    CarregarInformacoes();
    if (ComboBoxImpressora->CanFocus())
        ComboBoxImpressora->SetFocus();
}

void TnrwPrinterSetup::FormCloseQuery(TObject*, bool& CanClose) {
    // Leaving by any way other than OK is not checked.
    if (ModalResult() != mrOk)
        return;
    QString Erro;
    // The limits are checked whichever range option is ticked. In a report of three pages, 2 to 5
    // is refused and the message names 1 and 3. Only the first error found is reported, and the
    // dialog stays open with its entries.
    if (FromPage() < FMinPage || FromPage() > FMaxPage || ToPage() < FMinPage || ToPage() > FMaxPage) {
        Erro = QStringLiteral(
                   "Este valor não está contido no intervalo de páginas.\r\nDigite um número entre %1 e %2.")
                   .arg(FMinPage)
                   .arg(FMaxPage);
    } else if (ToPage() < FromPage()) {
        Erro = QStringLiteral("O valor 'De' não pode ser maior que o valor 'Até'.");
    } else if (Copies() <= 0) {
        Erro = QStringLiteral("O valor 'Cópias' não pode ser deixado em branco e deve ser positivo.");
    }
    if (!Erro.isEmpty()) {
        CanClose = false;
        nDialogs::nShowException(Exception(Erro));
    }
}
