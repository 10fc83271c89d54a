#pragma once
// TfrmnpqSetup: the page setup of a query or report definition (paper, margins, captions and
// fonts, standard or label report with its geometry, select type of the current selection). It
// works on its controls and on font copies; only SaveValues writes into PowerQuery. Lengths are
// inches. A length edit keeps the exact value it was given until the user types into it, so a
// confirmed dialog does not round 8.268 to the two decimals shown.
//
//   std::unique_ptr<TfrmnpqSetup> Dlg(rtl::CreateForm<TfrmnpqSetup>(nullptr));
//   Dlg->PowerQuery = &Def;
//   Dlg->LoadValues();
//   if (Dlg->ShowModal() == mrOk) Dlg->SaveValues();
#include <QString>
#include <map>
#include <memory>

#include "platform/widgets/Forms.h"

class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TFont;
class TFontDialog;
class TGroupBox;
class TImage;
class TLabel;
class TPageControl;
class TRadioButton;
class TStringGrid;
class TTabSheet;
class TnpqPowerQuery;
class TnpqSpinEdit;

class TfrmnpqSetup : public TForm {
    TARNEX_CLASS(TfrmnpqSetup, TForm)
public:
    explicit TfrmnpqSetup(TComponent* AOwner = nullptr);
    ~TfrmnpqSetup() override;

    // The controls and font copies take the definition's values.
    void LoadValues();
    // The definition takes the controls' values. Label values are all converted before anything
    // is written, so a bad one raises the conversion error and leaves the definition as it was.
    void SaveValues();
    // True at once unless PowerQuery is a report in label mode; else checks the label rows
    // (decimals 0 to 5, counts 0 to 255 in 6 and 7), shows "<row caption> erro: <message>" for
    // the first bad one and answers False, or sets the margins from them and answers True.
    bool ValidateLabels();
    // Takes the paper size's width and height (portrait from the table, exchanged in landscape)
    // into the height and width edits; nothing with no orientation chosen.
    void UpdatePageSize();

    // Removes a page (freed with its controls; their fields become nullptr): for a definition
    // that is not a report the labels page, and with OnlyPage all but the first.
    void RemovePage(TTabSheet*& Page);

    const TNotifyEvent& OnTamanhoPadrao() const { return FOnTamanhoPadrao; }
    // ButtonTamanhoPadrao is enabled exactly while the event is assigned.
    void SetOnTamanhoPadrao(const TNotifyEvent& Value);

    // The exact inches behind a length edit (its text's value once the user has typed).
    double LengthValue(const TnpqSpinEdit* Edit) const;
    // Shows Value with the edit's two decimals, or with Mask, keeping Value exact.
    void SetLengthValue(TnpqSpinEdit* Edit, double Value, const QString& Mask = QString());

    QString FFormat = QStringLiteral("#0.0##");
    bool IsLabel = false;
    TFont* TitleFont() const { return FTitleFont.get(); }
    TFont* HeaderFont() const { return FHeaderFont.get(); }
    TFont* FooterFont() const { return FFooterFont.get(); }
    TFont* RecordFont() const { return FRecordFont.get(); }
    TnpqPowerQuery* PowerQuery = nullptr;

    TPageControl* tabMain = nullptr;
    TTabSheet* tabPage = nullptr;
    TTabSheet* tabTitles = nullptr;
    TTabSheet* tabLabels = nullptr;
    TTabSheet* tabOptions = nullptr;
    TButton* cmdOk = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;
    TButton* ButtonTamanhoPadrao = nullptr;
    TFontDialog* dlgFont = nullptr;

    TGroupBox* grpPaper = nullptr;
    TComboBox* cmbPageSize = nullptr;
    TnpqSpinEdit* txtPageWidth = nullptr;
    TnpqSpinEdit* txtPageHeight = nullptr;
    TComboBox* cmbPageOrientation = nullptr;
    TImage* imgPortrait = nullptr;
    TImage* imgLandscape = nullptr;
    TGroupBox* grpMargins = nullptr;
    TnpqSpinEdit* txtMarginTop = nullptr;
    TnpqSpinEdit* txtMarginBottom = nullptr;
    TnpqSpinEdit* txtMarginLeft = nullptr;
    TnpqSpinEdit* txtMarginRight = nullptr;

    TEdit* txtTitleCaption = nullptr;
    TEdit* txtHeaderCaption = nullptr;
    TEdit* txtFooterCaption = nullptr;
    TButton* cmdTitleFont = nullptr;
    TButton* cmdHeaderFont = nullptr;
    TButton* cmdFooterFont = nullptr;
    TButton* cmdRecordFont = nullptr;

    TLabel* Label8 = nullptr;
    TRadioButton* chkStandard = nullptr;
    TRadioButton* chkLabel = nullptr;
    TLabel* labLabelMsg = nullptr;
    TButton* cmdLabels = nullptr;
    TStringGrid* grdLabels = nullptr;

    TGroupBox* grpQuery = nullptr;
    TComboBox* cbxSelectType = nullptr;
    TGroupBox* grpLayout = nullptr;
    TCheckBox* chkShowMargins = nullptr;
    TCheckBox* chkShowSections = nullptr;
    TCheckBox* chkShowGuides = nullptr;

    void cmdOkClick(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void ButtonTamanhoPadraoClick(TObject* Sender);
    void cmdFontClick(TObject* Sender);
    void cmbPageSizeChange(TObject* Sender);
    void cmbPageOrientationChange(TObject* Sender);
    void chkStandardClick(TObject* Sender);
    void chkLabelClick(TObject* Sender);
    void cmdLabelsClick(TObject* Sender);
    void tabMainChange(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

private:
    bool IsLabelReport() const;
    // Label rows converted: 0..5 as decimals, 6 and 7 as counts. False after the error message
    // for the first bad row.
    bool ReadLabelRows(double (&Lengths)[6], Byte (&Counts)[2]) const;
    void SetLabelControls(bool Enabled);
    void SetMarginsDefault();

    TNotifyEvent FOnTamanhoPadrao;
    std::unique_ptr<TFont> FTitleFont;
    std::unique_ptr<TFont> FHeaderFont;
    std::unique_ptr<TFont> FFooterFont;
    std::unique_ptr<TFont> FRecordFont;
    struct TExactLength {
        QString Text;
        double Value = 0;
    };
    std::map<const TnpqSpinEdit*, TExactLength> FLengths;
    TTabSheet* FLastPage = nullptr;
    bool FLoading = false;
};

namespace npqSetup {
// The portrait width and height of a paper size (entries 1 to 7); 0 x 0 for the custom size.
void PaperSize(Integer Index, double& Width, double& Height);
}  // namespace npqSetup
