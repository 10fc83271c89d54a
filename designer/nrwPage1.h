#pragma once
// The page-layout design surface of the report designer and its design-time controls.
//
// TnrwLayout is a page frame in layout mode at 100 %: on its page panel it keeps one boundary
// line (TnrwSection) per active section slot, guide lines (TnrwGuide) and one light-weight
// control per report item (TnrwLabel, TnrwMemo, TnrwRichEdit, TnrwShape, TnrwImage,
// TnrwGrafico, TnrwBarCode). The report is touched only by SaveReport:
//
//   TnrwLayout L(Form);
//   L.SetParent(Form);
//   L.SetReport(&Report);                      // slots and items from the report
//   L.AddSection(nrwGroup, nrwHeader, 20, "CLIENTE");
//   L.SaveReport();                            // slots and items back into it
//
// Coordinates are pixels of the page panel (one inch = the screen's pixels per inch). Messages go
// through npqUtil::ShowMessageDlg. Pointer editing, the popup menu and the tool windows are
// added on top of the operations here; while the Page Designer window is closed, the steps that
// tell it something are skipped.
#include <QHash>
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Graphics.h"
#include "platform/widgets/GraphicControl.h"
#include "report/nrwClass.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwFrame.h"

class TBitmap;
class TMenuItem;
class TPopupMenu;
class TCanvas;
class TListBox;
class TnBarcode;
class TnrwDBChart;
class TnrwControl;
class TnrwLayout;
class TRichTextDocument;
class TfrmnrwAlign;
class TfrmnrwDesign;
class TfrmnrwEditSection;

// Same order as TnpqObjectType.
TARNEX_ENUM(TnrwLayoutObject, nrwLayoutLabel, nrwLayoutMemo, nrwLayoutRichText, nrwLayoutRectangle,
            nrwLayoutCircle, nrwLayoutHorzLine, nrwLayoutVertLine, nrwLayoutImage, nrwLayoutBarcode,
            nrwLayoutGrafico)
TARNEX_ENUM(TnrwLayoutAction, nrwLayoutNone, nrwLayoutPlace, nrwLayoutFrame, nrwLayoutMoveSingle,
            nrwLayoutMoveMultiple, nrwLayoutMoveSection, nrwLayoutMoveGuide, nrwLayoutSizeTopLeft,
            nrwLayoutSizeTopRight, nrwLayoutSizeBottomLeft, nrwLayoutSizeBottomRight, nrwLayoutSizeTop,
            nrwLayoutSizeLeft, nrwLayoutSizeBottom, nrwLayoutSizeRight)
TARNEX_ENUM(TnrwSelectedMode, nrwSelectedNone, nrwSelectedSingle, nrwSelectedMultiple)
TARNEX_ENUM(TnrwLayoutDesigner, nrwDesignerClose, nrwDesignerShow, nrwDesignerHide)
TARNEX_ENUM(TnrwLayoutAlign, nrwAlignClose, nrwAlignShow, nrwAlignHide)
TARNEX_ENUM(TnrwGuideMode, nrwGuideHorizontal, nrwGuideVerticle)
TARNEX_ENUM(TnrwScanControls, nrwScanSelectNone, nrwScanSelectFrame, nrwScanSelectAll, nrwScanChangeToMultiple,
            nrwScanChangeToSingle, nrwScanMoveRectangle, nrwScanMoveControls, nrwScanDeleteControls,
            nrwScanCutControls)
TARNEX_ENUM(TnrwSectionType, nrwReport, nrwPage, nrwGroup, nrwDetail)
TARNEX_ENUM(TnrwSectionMode, nrwHeader, nrwFooter)
TARNEX_ENUM(TnrwValueType, nrwValueName, nrwValueType, nrwValueEnabled, nrwValueTop, nrwValueLeft, nrwValueHeight,
            nrwValueWidth, nrwValueBackground, nrwValueForeground, nrwValueAlignment, nrwValueCaption, nrwValueMemo,
            nrwValueFont, nrwValueFileName, nrwValueLineWidth, nrwValueLineStyle, nrwValueBarcodeStyle,
            nrwValueGraficoEdit)

using TNotifyChangeSelected = TEvent<void(TnrwControl* Sender, TnrwSelectedMode _AFrom, TnrwSelectedMode _ATo)>;
using TnrwRequestHelp = TEvent<void(Integer iContext)>;
using TnrwRequestFields = TEvent<void(QChar Mode, TListBox* List)>;
// The popup menu is asked for at a screen point.
using TnrwPopupEvent = TEvent<void(TObject* Sender, TPoint ScreenPoint)>;

namespace nrwPage1 {
// What a label on the character grid shows: the characters drawn and the cell of the first one.
struct TGridText {
    QString Text;
    Integer Start = 0;
};
// Cells = Round(width / cell width); right alignment starts at cells - length, centre at half
// of that (truncated); characters before cell 0 are dropped, at most `cells` are kept.
TGridText GridText(const QString& Caption, Integer ClientWidth, double CellWidth, TnpqAlignment Alignment);
// Automatic-name word of a kind ("Etiqueta", ...; "Objeto" for any other value).
QString KindWord(Integer Kind);
}  // namespace nrwPage1

// ---- Item controls ----------------------------------------------------------------------------

// The design-time view of one report item: name, kind, geometry, selection handles. Placed on
// the surface's page panel, so the surface is its parent's parent's parent.
class TnrwControl : public TGraphicControl {
    TARNEX_CLASS(TnrwControl, TGraphicControl)
public:
    explicit TnrwControl(TComponent* AOwner = nullptr);
    ~TnrwControl() override;

    const QString& ObjectName() const { return fObjectName; }
    void SetObjectName(const QString& Value);
    TnrwLayoutObject ObjectType() const { return fObjectType; }
    void SetObjectType(TnrwLayoutObject Value) { fObjectType = Value; }
    TnrwSelectedMode Selected() const { return fSelected; }
    // When different: stored, OnChangeSelected (self, old, new), repainted.
    void SetSelected(TnrwSelectedMode Value);
    bool EnabledEx() const { return fEnabledEx; }
    void SetEnabledEx(bool Value) { fEnabledEx = Value; }
    TNotifyChangeSelected OnChangeSelected;

    // From a report item: EnabledEx; name, kind and geometry are the placing's.
    void Assign(TPersistent* Source) override;
    // The surface whose page holds the control, or nullptr.
    TnrwLayout* Surface() const;
    // Keeps the surface's name index right when the control changes page.
    void SetParent(TWinControl* AParent) override;

protected:
    void Paint() override;
    // Outline (silver, for items whose drawing does not show their extent) and the handles.
    void PaintSelection(bool withOutline);
    // Clear brush for white, else solid in Color.
    void SetCanvasBrush(TColor Color);

private:
    friend class TnrwLayout;
    QString fObjectName;
    TnrwLayoutObject fObjectType = nrwLayoutLabel;
    TnrwSelectedMode fSelected = nrwSelectedNone;
    bool fEnabledEx = true;
    // The size read from the report and the size the control took: a size the control cannot
    // hold (negative) is saved back as read while the control keeps the size it took.
    TSize fStoredSize;
    TSize fPlacedSize{-1, -1};
};

class TnrwCustomLabel : public TnrwControl {
    TARNEX_CLASS(TnrwCustomLabel, TnrwControl)
public:
    // 60 x 20, empty caption, "Courier New" 10.
    explicit TnrwCustomLabel(TComponent* AOwner = nullptr);

    TnpqAlignment Alignment() const { return fAlignment; }
    void SetAlignment(TnpqAlignment Value);
    // From a label: also Alignment, Font and Color.
    void Assign(TPersistent* Source) override;

protected:
    // The caption's draw flags: word wrap, no prefix, aligned (justification as left).
    Cardinal TextFlags() const;

private:
    TnpqAlignment fAlignment = npqaLeftJustify;
};

class TnrwLabel : public TnrwCustomLabel {
    TARNEX_CLASS(TnrwLabel, TnrwCustomLabel)
public:
    explicit TnrwLabel(TComponent* AOwner = nullptr) : TnrwCustomLabel(AOwner) {}

protected:
    void Paint() override;
};

class TnrwMemo : public TnrwCustomLabel {
    TARNEX_CLASS(TnrwMemo, TnrwCustomLabel)
public:
    explicit TnrwMemo(TComponent* AOwner = nullptr);
    ~TnrwMemo() override;

    TStringList* Memo() const { return fMemo.get(); }
    // Copies the lines and repaints.
    void SetMemo(TStrings* Value);
    QString GetText() const { return fMemo->Text(); }
    // Only from a memo: the label's copy, then the lines.
    void Assign(TPersistent* Source) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TStringList> fMemo;
};

class TnrwRichEdit : public TnrwControl {
    TARNEX_CLASS(TnrwRichEdit, TnrwControl)
public:
    explicit TnrwRichEdit(TComponent* AOwner = nullptr);
    ~TnrwRichEdit() override;

    TStringList* Memo() const { return fMemo.get(); }
    void SetMemo(TStrings* Value);
    TRichTextDocument* RichEdit() const { return FRichEdit.get(); }
    // Copies the document's settings and content.
    void SetRichEdit(const TRichTextDocument* Value);
    // From a rich text: also the document and the lines.
    void Assign(TPersistent* Source) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TRichTextDocument> FRichEdit;
    std::unique_ptr<TStringList> fMemo;
};

// Rectangle, circle, horizontal or vertical line, by ObjectType.
class TnrwShape : public TnrwControl {
    TARNEX_CLASS(TnrwShape, TnrwControl)
public:
    // Pen black, solid, 1; brush white, clear.
    explicit TnrwShape(TComponent* AOwner = nullptr);
    ~TnrwShape() override;

    TPen* Pen() const { return fPen.get(); }
    void SetPen(TPen* Value);
    TBrush* Brush() const { return fBrush.get(); }
    void SetBrush(TBrush* Value);
    // From a shape: also pen and brush.
    void Assign(TPersistent* Source) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TPen> fPen;
    std::unique_ptr<TBrush> fBrush;
};

class TnrwImage : public TnrwControl {
    TARNEX_CLASS(TnrwImage, TnrwControl)
public:
    explicit TnrwImage(TComponent* AOwner = nullptr);
    ~TnrwImage() override;

    const QString& FileName() const { return fFileName; }
    // A new name loads the bitmap and gives the control its size; a file that does not load
    // shows the error and changes nothing.
    void SetFileName(const QString& Value);
    TBitmap* Bitmap() const { return FBitmap.get(); }
    // From an image item: also the bitmap.
    void Assign(TPersistent* Source) override;

protected:
    void Paint() override;

private:
    QString fFileName;
    std::unique_ptr<TBitmap> FBitmap;
};

class TnrwGrafico : public TnrwControl {
    TARNEX_CLASS(TnrwGrafico, TnrwControl)
public:
    explicit TnrwGrafico(TComponent* AOwner = nullptr);
    ~TnrwGrafico() override;

    TnrwDBChart* Chart() const { return FChart.get(); }
    // Copies the chart's settings and, per series, a new series of the same class.
    void SetChart(TnrwDBChart* Value);
    void Assign(TPersistent* Source) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TnrwDBChart> FChart;
};

class TnrwBarCode : public TnrwControl {
    TARNEX_CLASS(TnrwBarCode, TnrwControl)
public:
    explicit TnrwBarCode(TComponent* AOwner = nullptr);
    ~TnrwBarCode() override;

    TnBarcode* BarCode() const { return FBarCode.get(); }
    void SetBarCode(TnBarcode* Value);
    void Assign(TPersistent* Source) override;

protected:
    void Paint() override;

private:
    std::unique_ptr<TnBarcode> FBarCode;
};

// A section's boundary: 1 pixel high, as wide as the page, a blue line.
class TnrwSection : public TGraphicControl {
    TARNEX_CLASS(TnrwSection, TGraphicControl)
public:
    explicit TnrwSection(TComponent* AOwner = nullptr);

protected:
    void Paint() override;
};

// A guide line, aqua; horizontal along its bottom row, vertical along its right column.
class TnrwGuide : public TGraphicControl {
    TARNEX_CLASS(TnrwGuide, TGraphicControl)
public:
    explicit TnrwGuide(TComponent* AOwner = nullptr);

    TnrwGuideMode Mode() const { return fMode; }
    void SetMode(TnrwGuideMode Value) { fMode = Value; }

protected:
    void Paint() override;

private:
    TnrwGuideMode fMode = nrwGuideHorizontal;
};

// ---- The surface -------------------------------------------------------------------------------

// One of the 52 section slots; Section is the boundary line (owned by the page), none when the
// slot is inactive.
struct TnrwSectionRecord {
    TnrwSectionType TypeCode = nrwReport;
    TnrwSectionMode ModeCode = nrwHeader;
    TnrwSection* Section = nullptr;
    QString GroupField;
    bool KeepGroup = false;
    bool NewPage = false;
    bool NewPageNo = false;
    bool PrintSection = true;
    Integer SectionColumn = 0;
    Integer ColSectWidth = 0;
    bool PrintOnEndText = false;
};
using TnrwSectionArray = std::array<TnrwSectionRecord, 52>;

class TnrwLayout : public TnrwFrame {
    TARNEX_CLASS(TnrwLayout, TnrwFrame)
public:
    static constexpr Integer SlotCount = 52;

    // Zoom 100 %, layout status, vertical range 18000, default sections none (ResetLayout(true)
    // makes them), white on black defaults.
    explicit TnrwLayout(TComponent* AOwner = nullptr);
    ~TnrwLayout() override;

    // ---- Sections
    // Activates a slot for the kind; the first y inside the new band, or -1 after a message.
    Integer AddSection(TnrwSectionType vType, TnrwSectionMode vMode, Word vHeight, const QString& vGroupField);
    // Frees the slot's line and the items wholly inside its band and closes the gap.
    bool DeleteSection(Integer iSection, bool bPromptUser);
    QString GetSectionDesc(Integer vIndex) const;
    QString GetSectionAbbrev(Integer vIndex) const;
    // T(i) and B(i) of an active slot, else -1; the height, else 0.
    Integer GetSectionTop(Integer vIndex) const;
    Integer GetSectionBottom(Integer vIndex) const;
    Integer GetSectionHeight(Integer vIndex) const;
    // First active slot of that kind (group fields compared ignoring case), or -1.
    Integer GetSectionIndex(TnrwSectionType vType, TnrwSectionMode vMode, const QString& vGroupField) const;
    // 1 for a label sheet, else the active slots.
    Byte GetSectionCount() const;
    Word GetControlCount() const;
    // Every child at or below fStartMouse.Y moves by fRect.Top - fStartMouse.Y.
    void MoveSections();
    // Shifts the layout after a margin change.
    void AdjustTopLeft(Integer vTopPos, Integer vTopAdjust, Integer vLeftPos, Integer vLeftAdjust);
    // Empties the page; with bIsDefault the five default bands. Reports no change.
    void ResetLayout(bool bIsDefault);
    void ResizePage() override;

    // ---- Selection
    void ScanControls(TObject* Sender, TnrwScanControls vAction);
    // Adds the item of that name (ignoring case) to the selection; false when there is none.
    bool SelectObject(const QString& vName);
    // First selected item in page order.
    TnrwControl* GetActiveControl() const;
    // OnChangeSelected of every placed item: keeps the reference item.
    void DoChangeSelected(TnrwControl* Sender, TnrwSelectedMode _AFrom, TnrwSelectedMode _ATo);
    // fSelectedList from the page's selected items, when it is stale.
    void UpdateSelectedList();
    const std::vector<TnrwControl*>& SelectedList() const { return fSelectedList; }
    Integer SelectedCount() const { return fSelectedCount; }
    TnrwControl* SelectedFirst() const { return fSelectedFirst; }
    // The page's item controls in page order.
    std::vector<TnrwControl*> ItemControls() const;

    // ---- Grid
    bool GetGridSize(double& Width, double& Height) const;
    void SnapToGrid(Integer& X, Integer& Y) const;
    // The top-left corner snapped, the size kept.
    void SnapRectToGrid(TRect& Rect) const;
    double GridX() const { return fGridX; }
    double GridY() const { return fGridY; }
    void SetGridX(double Value) { fGridX = Value; }
    void SetGridY(double Value) { fGridY = Value; }

    // ---- Pointer editing (bound to the page paint box, items, section lines and guides)
    void PageMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void PageMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void PageMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void PageDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    void PageDragDrop(TObject* Sender, TObject* Source, Integer X, Integer Y);
    // Rulers (frame paint box coordinates): starts dragging a new guide.
    void FrameMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    // A ruler press becomes a drag past the platform's drag distance.
    void FrameMouseMove(TObject* Sender, TShiftState Shift, Integer X, Integer Y);
    void FrameMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, Integer X, Integer Y);
    void FrameDragOver(TObject* Sender, TObject* Source, Integer X, Integer Y, TDragState State, bool& Accept);
    TnrwGuide* PlaceGuide(TnrwGuideMode vMode, Integer vPos);
    void PagePaint(TObject* Sender);
    // Repaints the section strip.
    void FramePaint(TObject* Sender);
    // The section strip as drawn (scaled 30 wide), for FramePaint and its readers.
    std::unique_ptr<TBitmap> SectionStrip();
    // The label of an active slot in the strip (abbreviated, then cut with "..."), "" when the
    // band is too low.
    QString SectionStripText(Integer i, TCanvas* C) const;
    // A point of Sender's client area in page panel pixels.
    TPoint PointToPage(TObject* Sender, Integer X, Integer Y) const;
    // The first active slot whose band holds y, or -1.
    Integer SectionAt(Integer Y) const;
    // Both corners snapped separately.
    void SnapBoundsToGrid(TRect& Rect) const;
    // The drag outline is shown (fRect, or the move rectangles for a multiple move).
    bool OutlineShown() const { return fOutlineShown; }
    Integer SectionMin() const { return fSectionMin; }
    // Disarms the Page Designer's tool: PlaceSender none, its pointer button down.
    void PointerDown();
    TnrwPopupEvent OnPopupAt;

    // ---- Popup menu, alignment, z-order, clipboard
    TPopupMenu* PopupMenu() const { return popMenu; }
    // Before showing: what the selection and the copies allow.
    void popMenuPopup(TObject* Sender);
    void popArrangeSectionsClick(TObject* Sender);
    void popPlaceObjectsClick(TObject* Sender);
    void popCustomizeObjectsClick(TObject* Sender);
    void popEditCaptionClick(TObject* Sender);
    void popCutClick(TObject* Sender);
    void popCopyClick(TObject* Sender);
    void popPasteClick(TObject* Sender);
    void popClearClick(TObject* Sender);
    void popSelectAllClick(TObject* Sender);
    void popGridConfigClick(TObject* Sender);
    void popAlignToGridClick(TObject* Sender);
    void popBringToFrontClick(TObject* Sender);
    void popSendToBackClick(TObject* Sender);
    void popReportSetupClick(TObject* Sender);
    // The operation of the Sender's tag (1..18).
    void AlignEvent(TObject* Sender);
    void AlignLeftEdges();
    void AlignHorizontalCenters();
    void AlignCenterHorizontallyInWindow();
    void AlignSpaceEquallyHorizontally();
    void AlignRightEdges();
    void AlignTops();
    void AlignVerticalCenters();
    void AlignCenterVerticallyInWindow();
    void AlignSpaceEquallyVertically();
    void AlignBottoms();
    void AlignLeftMargin();
    void AlignRightMargin();
    void AlignTopsMargin();
    void AlignBottomsMargin();
    void AlignMarginTops();
    void AlignMarginBottoms();
    // The selected items to the front (back), keeping their order; the z-order is the report's
    // item order, so both report a change.
    void AlignBringToFront();
    void AlignSendToBack();
    // Both corners of every selected item snapped to the grid; reports a change.
    void AlignToGrid();
    // The active slots whose boundaries are nearest above (at or before) and below _Pos, or -1.
    void GetTopBottomIndex(Integer _Pos, Integer& _AITop, Integer& _AIBottom) const;
    // The band around _Pos (margins without slots), narrowed by guides with _AGuide.
    void GetTopBottom(Integer _Pos, Integer& _ATop, Integer& _ABottom, bool _AGuide) const;
    // Copies of the selected items in the private clipboard, streamed in memory (the system
    // clipboard is never touched); false with nothing selected, the old copies kept.
    bool CopyObjects();
    // Copies, then deletes the selection without asking.
    bool CutObjects();
    // New items from the copies, 4 right and 4 below, automatically named and selected; a copy
    // that cannot be read is skipped with its message. Reports a change.
    bool PasteObjects();
    Integer MarginPixels(double Inches) const;

    // ---- Names and placing
    // Not blank and not taken (ignoring case); a taken one shows the error with vShowErrors.
    bool CheckName(const QString& vName, bool vShowErrors) const;
    // vName (the kind word when blank) followed by the first free number.
    QString AutoName(QString vName, TnrwLayoutObject vType) const;
    // Each returns the final name, or "" when nothing was placed. Alignment 255: DefaultAlignment.
    QString PlaceLabel(QString vName, const QString& vCaption, Integer vLeft, Integer vTop, Integer vHeight,
                       Integer vWidth, Integer _AAlignment);
    QString PlaceMemo(QString vName, TStrings* vMemo, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth,
                      Integer _AAlignment);
    QString PlaceRichEdit(QString vName, const QString& vCaption, Integer vLeft, Integer vTop, Integer vHeight,
                          Integer vWidth, Integer _AAlignment);
    QString PlaceRectangle(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth);
    QString PlaceCircle(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth);
    // Vertical when vWidth < vHeight.
    QString PlaceLine(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth);
    // "<none>" reads no file; another name must exist (or its bare name in the working folder).
    QString PlaceImage(QString vName, const QString& vFileName, Integer vLeft, Integer vTop, Integer vHeight,
                       Integer vWidth);
    QString PlaceBarcode(QString vName, const QString& vCaption, Integer vLeft, Integer vTop, Integer vHeight,
                         Integer vWidth);
    QString PlaceGrafico(QString vName, Integer vLeft, Integer vTop, Integer vHeight, Integer vWidth);
    // The item of a placing tool, found by the tool's name (cmdLabel, cmdMemo, ... cmdGrafico);
    // any other sender places nothing. Default names are numbered silently.
    QString PlaceObject(TObject* Tool, Integer X, Integer Y);

    // ---- Editing the selected items
    // vValue points at the value's type: Integer (coordinates, line width), bool, TColor,
    // TnpqAlignment, QString, TStrings*, TPenStyle, TBarcodeType.
    bool EditObject(TnrwValueType vType, const void* vValue);
    bool EditTop(Integer Value) { return EditObject(nrwValueTop, &Value); }
    bool EditLeft(Integer Value) { return EditObject(nrwValueLeft, &Value); }
    bool EditHeight(Integer Value) { return EditObject(nrwValueHeight, &Value); }
    bool EditWidth(Integer Value) { return EditObject(nrwValueWidth, &Value); }
    bool EditEnabled(bool Value) { return EditObject(nrwValueEnabled, &Value); }
    bool EditBackground(TColor Value) { return EditObject(nrwValueBackground, &Value); }
    bool EditForeground(TColor Value) { return EditObject(nrwValueForeground, &Value); }
    // None took it: DefaultAlignment := Value.
    bool EditAlignment(TnpqAlignment Value);
    bool EditCaption(const QString& Value) { return EditObject(nrwValueCaption, &Value); }
    bool EditMemo(TStrings* Value) { return EditObject(nrwValueMemo, &Value); }
    bool EditFileName(const QString& Value) { return EditObject(nrwValueFileName, &Value); }
    bool EditLineWidth(Integer Value) { return EditObject(nrwValueLineWidth, &Value); }
    bool EditLineStyle(TPenStyle Value) { return EditObject(nrwValueLineStyle, &Value); }
    bool EditBarcodeStyle(Integer Value) { return EditObject(nrwValueBarcodeStyle, &Value); }
    // Colour -1 leaves colours. Nothing selected: DefaultFont takes it, false.
    bool EditFont(const QString& vFont, Integer vSize, TFontStyles vStyle, TColor vColor);
    // The page panel's font.
    bool EditDefaultFont(const QString& vFont, Integer vSize, TFontStyles vStyle, TColor vColor);
    bool EditName(const QString& vName, const QString& vValue);
    bool EditCaptionByName(const QString& vName, const QString& vValue);
    // Alignment, caption and width of a field entry ("TABLE.FIELD" or a query value).
    bool GetACWByField(const QString& _AField, TnpqAlignment& _AAlignment, QString& _ACaption, Integer& _AWidth);
    Integer CharsToPixels(Integer n) const;

    // The Page Designer window (not owned); it counts while Designer is not nrwDesignerClose.
    TfrmnrwDesign* DesignerForm() const { return fDesignerForm; }
    // The window is told the surface.
    void SetDesignerForm(TfrmnrwDesign* Value);

    // ---- State and notifications
    // Marks the layout changed and fires OnModifyReport (nothing while resetting).
    void ModifyReport();
    void RequestHelp(Integer iContext);
    // The host fills the list: 'F' fields, 'P' parameters, 'V' variables.
    void LoadFields(QChar vMode, TListBox* vListBox);
    void RefreshFrame();

    TnrwLayoutGrid Grid() const { return fGrid; }
    // When different: stored and the page repainted.
    void SetGrid(TnrwLayoutGrid Value);
    bool LabelsActive() const { return fLabelsActive; }
    void SetLabelsActive(bool Value) { fLabelsActive = Value; }
    TnrwLayoutDesigner Designer() const { return fDesigner; }
    // Show creates the Page Designer once (owned by the surface), fills its three lists
    // (OnRequestFields 'F', 'P', 'V') and its Layout boxes and shows it; Hide hides it; closing
    // the window sets Close.
    void SetDesigner(TnrwLayoutDesigner Value);
    TnrwLayoutAlign AlignCtrls() const { return fAlignCtrls; }
    // Show creates the align palette once (its buttons run AlignEvent) and shows it; Hide hides
    // it; closing the palette sets Close.
    void SetAlignCtrls(TnrwLayoutAlign Value);
    TfrmnrwAlign* AlignPalette() const { return frmnrwAlign; }
    // The section editor (made once) on slot iSection; true when confirmed and applied.
    bool EditSection(Integer iSection);
    TfrmnrwEditSection* SectionEditor() const { return frmnrwEditSection; }
    // The report's page margins (inches); 0.3 without a report, where setting does nothing.
    double MarginTop() const;
    double MarginBottom() const;
    double MarginLeft() const;
    double MarginRight() const;
    void SetMarginTop(double Value);
    void SetMarginBottom(double Value);
    void SetMarginLeft(double Value);
    void SetMarginRight(double Value);
    const QString& ChaveQuebraPagina() const { return FChaveQuebraPagina; }
    const QString& AtributosConfigRep() const { return FAtributosConfigRep; }
    const QString& TipoRelatorio() const { return FTipoRelatorio; }
    SmallInt Atividade() const { return FAtividade; }
    // When different: stored and ModifyReport.
    void SetChaveQuebraPagina(const QString& Value);
    void SetAtributosConfigRep(const QString& Value);
    void SetTipoRelatorio(const QString& Value);
    void SetAtividade(SmallInt Value);

    // ---- The report (not owned; forgotten, the surface emptied, when it is freed)
    TnrwReport* Report() const { return fReport; }
    void SetReport(TnrwReport* Value);
    void LoadReport();
    void SaveReport();

    TNotifyEvent OnFontChange;
    TNotifyEvent OnReportSetup;
    TNotifyEvent OnModifyReport;
    TnrwRequestHelp OnRequestHelp;
    TnrwRequestFields OnRequestFields;

    TnrwSectionArray Sections;
    bool IsChanged = false;
    bool IsResetting = false;
    bool AutoSelect = true;
    bool ShowAskDeleteSelectedObjects = true;
    bool ShowCheckNameError = true;
    TnrwGuideMode GuideMode = nrwGuideHorizontal;
    std::unique_ptr<TFont> DefaultFont;
    TnpqAlignment DefaultAlignment = npqaLeftJustify;
    TColor DefaultBackground = clWhite;
    TColor DefaultForeground = clBlack;
    Byte DefaultLineWidth = 1;
    TPenStyle DefaultLineStyle = psSolid;

    // Pointer state: the drag start and rectangle (also the inputs of MoveSections), the drag
    // offset and the current action.
    TPoint fStartMouse;
    TRect fRect;
    TPoint fOffsetMouse;
    TnrwLayoutAction fAction = nrwLayoutNone;
    // The hidden container that holds cut and copied item controls.
    TWinControl* InternalClipboard() const { return fInternalClipboard; }
    // The rectangles nrwScanMoveRectangle computed, for the page's painting.
    const std::vector<TRect>& MoveRectangles() const { return fMoveRects; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    friend class TnrwControl;
    // The name index (lower case -> count) of the page's item controls.
    void NameAdded(const QString& Name);
    void NameRemoved(const QString& Name);
    // Puts the control on the page under vName (or an automatic name), sets its geometry,
    // selects it (AutoSelect) and brings text items to the front.
    TnrwControl* PlaceControl(TnrwControl* Control, QString vName, TnrwLayoutObject vType, Integer vLeft,
                              Integer vTop, Integer vHeight, Integer vWidth);
    QString PlaceShape(TnrwLayoutObject vType, QString vName, Integer vLeft, Integer vTop, Integer vHeight,
                       Integer vWidth);
    void SetTextDefaults(TnrwCustomLabel* Control, Integer _AAlignment) const;
    void SetPenDefaults(TnrwShape* Control) const;
    // Adds the control to the selection: single when none is, else multiple (a single one first
    // becoming multiple).
    void JoinSelection(TnrwControl* Control);
    void ChangeMode(TnrwSelectedMode From, TnrwSelectedMode To);
    TnrwSection* NewSectionLine(Integer vTop);
    // B(j) of the nearest active slot above slot i, or 0.
    Integer BottomAbove(Integer i) const;
    // Frees an item control, counting it out of the selection.
    void FreeControl(TnrwControl* Control);
    void LoadItem(TnpqObject* Item);
    void SaveItem(TnrwControl* Control);

    double fGridX = 6.0;
    double fGridY = 16.0;
    QString FChaveQuebraPagina;
    QString FAtributosConfigRep;
    QString FTipoRelatorio;
    SmallInt FAtividade = 0;
    TnrwReport* fReport = nullptr;
    bool fLabelsActive = false;
    Integer fSelectedCount = 0;
    TnrwControl* fSelectedFirst = nullptr;
    std::vector<TnrwControl*> fSelectedList;
    bool fSelectedListUpDate = true;
    std::vector<TRect> fMoveRects;
    TnrwLayoutGrid fGrid = nrwGridNone;
    TnrwLayoutDesigner fDesigner = nrwDesignerClose;
    TnrwLayoutAlign fAlignCtrls = nrwAlignClose;
    QHash<QString, Integer> fNames;
    // Bumped whenever a name is freed: the automatic-name hints hold only within one generation.
    Integer fNameGeneration = 0;
    struct TAutoHint {
        Integer Generation = 0;
        Integer Number = 1;
    };
    mutable QHash<QString, TAutoHint> fAutoHints;
    TnrwControl* fLastPlaced = nullptr;
    // Binds the page handlers to a page child.
    void BindMouse(TControl* C);
    // The hover hit test of a single-selected item.
    void HitTest(TnrwControl* Item, TPoint P);
    // Shows or hides the drag outline (drawing twice erases).
    void DrawOutline();
    void SnapToGuides();
    void DropEntries(TfrmnrwDesign* D, TListBox* List, Integer X, Integer Y);
    bool fIsMouseDown = false;
    TPopupMenu* popMenu = nullptr;
    TfrmnrwAlign* frmnrwAlign = nullptr;
    TfrmnrwEditSection* frmnrwEditSection = nullptr;
    void CreatePopupMenu();
    // The selected list is rebuilt; the reference item and at least Min selected.
    bool CanAlign(Integer Min);
    void SpaceEqually(bool Horizontal);
    // Shows the Page Designer on a page of its main notebook.
    void ShowDesignerPage(Integer Page, bool Caption = false);
    bool fGuidePending = false;
    TPoint fGuidePress;
    bool fOutlineShown = false;
    TCursor fCursor = 0;
    Integer fHeight = 0;
    Integer fWidth = 0;
    Integer fSectionMin = 0;
    TfrmnrwDesign* fDesignerForm = nullptr;
    // The designer, when it exists.
    TfrmnrwDesign* ActiveDesigner() const;
    // Tells the designer the selected count and the item.
    void TellDesigner(TnrwControl* Item);
    TWinControl* fInternalClipboard = nullptr;
};
