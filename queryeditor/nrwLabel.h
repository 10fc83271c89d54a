#pragma once
// The label sheet catalogue "nrwLabel.slf" and TfrmnrwLabel, the window in which the user picks
// a sheet format of one category. The catalogue is a plain run of packed 63-byte records:
// category (byte), name length (byte), 35 name bytes (Windows-1252), six little-endian 32-bit
// floats (top margin, left margin, label height, label width, gap across, gap down, inches) and
// the counts across and down (bytes). The grid has one row per format of the chosen category,
// in file order: name (the only visible column), category, the six lengths ("0.###") and the
// two counts.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/widgets/Forms.h"

class TButton;
class TComboBox;
class TLabel;
class TPanel;
class TStringGrid;
class TnpqModel;

namespace nrwLabel {

inline constexpr int RecordSize = 63;
inline constexpr int NameSize = 35;
// Catalogues larger than this are refused.
inline constexpr qint64 MaxCatalogueSize = 1024 * 1024;

struct TLabelFormat {
    Byte Category = 0;
    QString Name;
    float MarginTop = 0;
    float MarginLeft = 0;
    float LabelHeight = 0;
    float LabelWidth = 0;
    float GutterAcross = 0;
    float GutterDown = 0;
    Byte NumberAcross = 0;
    Byte NumberDown = 0;
};

// The formats of Category in file order. Trailing bytes short of a record are ignored, a name
// length above 35 counts as 35, a record with a length that is not finite is left out.
std::vector<TLabelFormat> ParseCatalogue(const QByteArray& Data, Integer Category);
// The same from a file: EInOutError when it cannot be read, EnpqError "Erro: Arquivo de
// etiquetas inválido: %s" when it is larger than MaxCatalogueSize.
std::vector<TLabelFormat> ReadCatalogue(const QString& FileName, Integer Category);
// One record's 63 bytes (the name cut to 35 Windows-1252 bytes).
QByteArray EncodeFormat(const TLabelFormat& Format);
// The program folder's "nrwLabel.slf" when it exists, else the help folder's path for it.
QString CatalogueFileName();
// A number of the grid: at most three decimals, the locale's decimal separator.
QString FormatLength(double Value);

}  // namespace nrwLabel

class TfrmnrwLabel : public TForm {
    TARNEX_CLASS(TfrmnrwLabel, TForm)
public:
    explicit TfrmnrwLabel(TComponent* AOwner = nullptr);
    ~TfrmnrwLabel() override;

    // Refills grdLabels for the selected category from the catalogue; a missing catalogue or a
    // read error is shown as an error message and leaves the list as it was.
    void FillLabels();

    // Help of the report help mode; set by the caller.
    TnpqModel* DataModel = nullptr;

    TPanel* panMain = nullptr;
    TLabel* labCategory = nullptr;
    TComboBox* cmbCategory = nullptr;
    TButton* cmdOK = nullptr;
    TButton* cmdCancel = nullptr;
    TButton* cmdHelp = nullptr;
    TStringGrid* grdLabels = nullptr;

    void cmbCategoryChange(TObject* Sender);
    void cmdHelpClick(TObject* Sender);
    void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);
};
