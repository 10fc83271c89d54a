#pragma once
// TnrwPrinterSetup: the print dialog of the preview. It chooses the printer and shows its state,
// the page range and the copies, maps each report font to a printer font, chooses the
// escape-sequence set, and holds the print options; options, set and font mapping are kept per
// printer under HKEY_CURRENT_USER "SOFTWARE\Trelmo\Printers\<printer>" (each "\" of the name
// written as ",").
//
//   Dlg->AtualizarComboBox();
//   Dlg->CarregarInformacoes();
//   Dlg->SetMinPage(1); Dlg->SetMaxPage(Paginas);
//   Dlg->LoadScapes(&Conjuntos);
//   Dlg->LoadFromFonts(&Fontes);
//   Dlg->LoadDefs();
//   if (Dlg->ShowModal() == mrOk) { Dlg->SaveToFonts(&Fontes); Dlg->SaveDefs(); }
#include <QString>

#include "platform/classes/TypeInfo.h"
#include "platform/os/Keys.h"
#include "platform/widgets/Forms.h"
#include "viewer/nrwPagePainter.h"
#include "viewer/nrwRecords.h"
#include "viewer/nrwScapes.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TRadioButton;
class TSpeedButton;
class TSpinEdit;
class TnrwFontsMan;

TARNEX_ENUM(TPrintRange, prAllPages, prSelection, prPageNums)

class TnrwPrinterSetup : public TForm {
    TARNEX_CLASS(TnrwPrinterSetup, TForm)
public:
    // The registry key of the defaults below HKEY_CURRENT_USER.
    static const QString RegistryBase;
    // The vendor read (never written) below HKEY_LOCAL_MACHINE when the user has no key.
    static QString FallbackVendor;

    // "Imprimir", stay on top, centred, key preview; the printer names listed.
    explicit TnrwPrinterSetup(TComponent* AOwner = nullptr);
    ~TnrwPrinterSetup() override;

    // Selects the current printer in the list; "Nenhuma impressora encontrada. Para seguir com
    // a impressão instale uma impressora." when there is none.
    void AtualizarComboBox();
    // The printer's state, type, port and comment, then the font list, widths, defaults.
    void CarregarInformacoes();
    // The printer font list again when the printer changed.
    void RefreshFontList();
    void LoadScapes(TnrwScapesList* AScapesList);
    // A working copy of AFontMan; looks for a printer that gives a canvas.
    void LoadFromFonts(const TnrwFontsMan* AFontMan);
    void SaveToFonts(TnrwFontsMan* AFontMan) const;
    void LoadDefs();
    // Also removes the mappings stored before, so a removed one stays removed.
    void SaveDefs();

    Integer Copies() const;
    void SetCopies(Integer Value);
    // 0 when the edit does not hold a number.
    Integer FromPage() const;
    void SetFromPage(Integer Value);
    Integer ToPage() const;
    void SetToPage(Integer Value);
    Integer MinPage() const { return FMinPage; }
    void SetMinPage(Integer Value);
    Integer MaxPage() const { return FMaxPage; }
    void SetMaxPage(Integer Value);
    TPrintRange PrintRange() const;
    void SetPrintRange(TPrintRange Value);
    TnrwFontsMan& FontMan() const { return *FFontMan; }
    TnrwScapesList* ScapesList() const { return FScapesList; }

    // Options.
    bool ConvertToOEM() const;
    bool IgnoreFontStyles() const;
    bool ExcluiAcentos() const;
    Integer ReduzirAltura() const;
    Integer ReduzirLargura() const;
    TnrwReduz ReduzirLarguraTipo() const;
    TnrwReduz ReduzirAlturaTipo() const;
    // The index of the set list: 0 "Nenhum", n the n-th set.
    Integer ScapesIndex() const;

    // The text of a printer status ("Imprimindo: n documento(s) aguardando" when jobs wait).
    static QString StatusText(Cardinal Status, Integer Jobs);
    // The printer's name as a key name: every "\" as ",".
    static QString KeyName(const QString& PrinterName);
    // Glyphs drawn before item Index of the printer font list: 0 device font, 2 width close to
    // the selected report font's, 1 TrueType.
    QList<Integer> FontGlyphs(Integer Index) const;

    TnrwTipoImpressao fLayoutTechnologyIsChar = nrwtiIndepende;
    // The set editor was confirmed: the owner saves the list.
    TNotifySaveScapes OnSaveScapes;

    // Handlers.
    void FormShow(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);
    void FormKeyUp(TObject* Sender, Word& Key, TShiftState Shift);
    void lboxFontClick(TObject* Sender);
    void cboxFontChange(TObject* Sender);
    void edtSizeChange(TObject* Sender);
    void SpeedButton1Click(TObject* Sender);
    void cboxScapesChange(TObject* Sender);
    void bScapesClick(TObject* Sender);
    void PropriedadesClick(TObject* Sender);
    void ComboBoxImpressoraChange(TObject* Sender);
    void PaginasClick(TObject* Sender);
    void EditPageChange(TObject* Sender);
    void AjudaClick(TObject* Sender);
    void DigitsKeyPress(TObject* Sender, QChar& Key);
    void cboxScapesKeyPress(TObject* Sender, QChar& Key);
    void NumeroDeCopiasKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

    TGroupBox* GroupBoxImpressora = nullptr;
    TComboBox* ComboBoxImpressora = nullptr;
    TButton* Propriedades = nullptr;
    TLabel* Status = nullptr;
    TLabel* Tipo = nullptr;
    TLabel* Onde = nullptr;
    TLabel* Comentario = nullptr;
    TLabel* LabelTipoImpressora = nullptr;
    TGroupBox* GroupBox1 = nullptr;
    TRadioButton* Tudo = nullptr;
    TRadioButton* Paginas = nullptr;
    TRadioButton* Selecao = nullptr;
    TLabel* de = nullptr;
    TEdit* EditFromPage = nullptr;
    TLabel* Label5 = nullptr;
    TEdit* EditToPage = nullptr;
    TGroupBox* GroupBox2 = nullptr;
    TSpinEdit* NumeroDeCopias = nullptr;
    TGroupBox* gbFont = nullptr;
    TListBox* lboxFont = nullptr;
    TComboBox* cboxFont = nullptr;
    TEdit* edtSize = nullptr;
    TSpeedButton* SpeedButton1 = nullptr;
    TLabel* lbScapes = nullptr;
    TComboBox* cboxScapes = nullptr;
    TButton* bScapes = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    TEdit* edtAltura = nullptr;
    TLabel* Label3 = nullptr;
    TEdit* edtLargura = nullptr;
    TComboBox* cboxTipoLargura = nullptr;
    TComboBox* cboxTipoAltura = nullptr;
    TGroupBox* gbOptions = nullptr;
    TCheckBox* cbConvertToOEM = nullptr;
    TCheckBox* cbIgnoreFontStyles = nullptr;
    TCheckBox* cbExcluiAcentos = nullptr;
    TButton* Ajuda = nullptr;
    TButton* OK = nullptr;
    TButton* Cancelar = nullptr;

private:
    // The selected report font (-1: none).
    Integer SelectedFont() const;
    void UpdateRangeControls();
    void SelectScapes(const QString& Name);
    // The report font list rebuilt from FFontMan with the widths on the current printer.
    void FillReportFonts();

    std::unique_ptr<TnrwFontsMan> FFontMan;
    TnrwScapesList* FScapesList = nullptr;
    Integer FMinPage = 0;
    Integer FMaxPage = 0;
};
