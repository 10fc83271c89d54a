#pragma once
// The report object of the engine: its items (label, memo, rich text, shape, image, chart,
// barcode), its 52 section slots, the report itself and the registration of these classes for
// component streaming. Bodies by topic: nrwClassItems.cpp (items and sections),
// nrwClass.cpp (the report, its item list and copies), nrwClassSections.cpp (slots),
// nrwClassOutput.cpp, nrwClassRich.cpp and nrwClassWrap.cpp (item output into the page store),
// nrwClassPrint.cpp (section and page printing).
//
//   TnrwReport R;
//   R.ClearSections(true);                                   // header, page, detail, footers
//   R.AddLabel("Titulo", "Vendas", true, 10, 20, 20, 200);
//   R.CompileSections();                                     // items into their sections
//
// Items and sections are components without an owner: the report's lists hold and free them,
// and one freed while listed leaves its list. Layout lengths are pixels at the screen's
// resolution (docs/report-model.md).
#include <QByteArray>
#include <QHash>
#include <QString>
#include <algorithm>
#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/StringList.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/DB.h"
#include "platform/rtl/Types.h"
#include "platform/widgets/Graphics.h"
#include "query/npqClass/npqPowerQuery.h"
#include "query/npqClass/npqSchema.h"
#include "report/nrwReportEvents.h"
#include "viewer/npqTypes.h"
#include "viewer/npqUtil.h"
#include "viewer/nrwRecords.h"

class TBitmap;
class TCanvas;
class TBrush;
class TFont;
class TPen;
class TPicture;
class TRichTextDocument;
class TnBarcode;
class TnrwDBChart;
class TnrwPageStore;
class TnrwPreview;
class TnpqParamItem;
class TnFraListaMensagem;
class TnrwReport;
class TnrwReportCode;
class TnrwReportEvents;

// Kinds of items; 3 to 6 are the kinds of TnpqShape.
TARNEX_ENUM(TnpqObjectType, npqObjectLabel, npqObjectMemo, npqObjectRichText, npqObjectRectangle, npqObjectCircle,
            npqObjectHorzLine, npqObjectVertLine, npqObjectImage, npqObjectBarcode, npqObjectGrafico)
TARNEX_ENUM(TnpqSectionType, npqReport, npqPage, npqGroup, npqDetail)
TARNEX_ENUM(TnpqSectionMode, npqHeader, npqFooter)
TARNEX_ENUM(TnrwLayoutGrid, nrwGridNone, nrwGridCustom)

using TnrwSectionEvent = TEvent<void(TObject* Sender, Integer Section)>;

// ---- Caption expressions (nrwClassTokens.cpp) ---------------------------------------------------

// Kinds of compiled tokens, in their ordinal order.
TARNEX_ENUM(TnrwParseToken, nrwtkNone, nrwtkText, nrwtkField, nrwtkParam, nrwtkVar, nrwtkVarExe, nrwtkIsData,
            nrwtkIsDataEnd, nrwtkDate, nrwtkTime, nrwtkPageNo, nrwtkPageCount, nrwtkSum, nrwtkCount, nrwtkMin,
            nrwtkMax, nrwtkAvg, nrwtkPercent, nrwtkError)

// One compiled token. Line, start and length are 32-bit, so long texts never wrap.
struct TnrwTokenRecord {
    TnrwParseToken Kind = nrwtkNone;
    Integer Line = 0;    // source line, 0-based
    Integer Start = 0;   // first character in that line, 1-based
    Integer Length = 0;  // characters of the token's text
    SmallInt Table = -1;  // table of a data field, -1 otherwise
    // Field index (fields and totals), parameter index, variable index or error code; else 0.
    Integer Field = 0;
    bool LineEnd = false;  // the token ends its line
    bool InArgs = false;   // an argument of the variable before it
};
// A token list is reused between compilations: only its first TokenCount records are valid.
using TnrwTokenList = std::vector<TnrwTokenRecord>;

// A keyword after "@": compared case-insensitively over Length characters.
struct TnrwTokenKeyword {
    QLatin1String Name;
    Byte Length;
    bool HasArgs;  // a parenthesised bracketed field follows
    TnrwParseToken Token;
};

// ---- Totals (nrwClassTotals.cpp) ----------------------------------------------------------------

// One level of a field's totals. Integer kinds sum in 64 bits; float kinds keep doubles; dates
// keep Min and Max as date-time doubles; texts keep Windows-1252 bytes, at most 15.
struct TnrwTotalValue {
    bool HasMin = false;
    bool HasMax = false;
    Int64 Count = 0;
    Int64 SumInt = 0;
    Int64 MinInt = 0;
    Int64 MaxInt = 0;
    double Sum = 0;
    double Min = 0;
    double Max = 0;
    QByteArray MinText;
    QByteArray MaxText;
};

// The totals of one data field: what the captions ask of it, its type when set up, and its 17
// levels (element 0 = level 1) while some caption needs them.
struct TnrwTotalField {
    static constexpr Integer LevelCount = 17;
    bool NeedSum = false;
    bool NeedMin = false;
    bool NeedMax = false;
    bool NeedCount = false;
    TFieldType DataType = ftUnknown;
    std::unique_ptr<std::array<TnrwTotalValue, LevelCount>> Values;
};

// ---- Items --------------------------------------------------------------------------------------

// Base of the items. Its Name is its own (cut to 128 characters); the component name stays
// empty, so items never clash as components.
class TnpqObject : public TComponent {
    TARNEX_CLASS(TnpqObject, TComponent)
public:
    // The owner is ignored: the report's list holds the item.
    explicit TnpqObject(TComponent* AOwner = nullptr);
    // An item still in a report's list leaves it.
    ~TnpqObject() override;

    TnrwReport* Parent() const { return FParent; }
    void SetParent(TnrwReport* Value) { FParent = Value; }

    const QString& Name() const { return FItemName; }
    void SetName(const QString& Value) override;
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool Value) { FEnabled = Value; }
    TnpqObjectType ObjectType() const { return FObjectType; }
    Integer Top() const { return FTop; }
    void SetTop(Integer Value) { FTop = Value; }
    Integer Left() const { return FLeft; }
    void SetLeft(Integer Value) { FLeft = Value; }
    Integer Height() const { return FHeight; }
    void SetHeight(Integer Value) { FHeight = Value; }
    Integer Width() const { return FWidth; }
    void SetWidth(Integer Value) { FWidth = Value; }
    // Slot of the section holding the item, -1 for none (CompileSections).
    Integer SectionIndex = 0;

    // From another item: name, Enabled and geometry; other sources are ignored.
    void Assign(TPersistent* Source) override;

    // Read inside a report, the item joins its list.
    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    void SetParentComponent(TComponent* Value) override;

protected:
    void SetObjectTypeValue(TnpqObjectType Value) { FObjectType = Value; }

private:
    TnrwReport* FParent = nullptr;
    QString FItemName;
    bool FEnabled = true;
    TnpqObjectType FObjectType = npqObjectLabel;
    Integer FTop = 0;
    Integer FLeft = 0;
    Integer FHeight = 20;
    Integer FWidth = 60;
};

// A text of one line (or word-wrapped).
class TnpqLabel : public TnpqObject {
    TARNEX_CLASS(TnpqLabel, TnpqObject)
public:
    explicit TnpqLabel(TComponent* AOwner = nullptr);
    ~TnpqLabel() override;

    TnpqAlignment Alignment = npqaLeftJustify;
    const QString& Caption() const { return FCaption; }
    void SetCaption(const QString& Value) { FCaption = Value; }
    TColor Color = clWhite;
    TFont* Font() const { return FFont.get(); }
    // Copies Value.
    void SetFont(TFont* Value);
    // False while the font is the default label font of size 8.
    bool IsFontStored() const;
    // First output line still due after an overflow; -1 when none.
    Integer MemoStart = -1;
    // The compiled caption (the memo's lines for a memo); not copied by Assign.
    TnrwTokenList Tokens;
    Integer TokenCount = 0;

    // From a label or memo: the item's fields, Alignment, Caption, Color and Font.
    void Assign(TPersistent* Source) override;

protected:
    explicit TnpqLabel(TnpqObjectType Kind);

private:
    QString FCaption;
    std::unique_ptr<TFont> FFont;
};

// A text of several lines: Memo is its text, Caption is not printed.
class TnpqMemo : public TnpqLabel {
    TARNEX_CLASS(TnpqMemo, TnpqLabel)
public:
    explicit TnpqMemo(TComponent* AOwner = nullptr);
    ~TnpqMemo() override;

    TStringList* Memo() const { return FMemo.get(); }
    // Copies the lines.
    void SetMemo(TStrings* Value);
    // The lines joined by CR LF.
    QString GetText() const;

    // From a memo: the label's fields and the lines.
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TStringList> FMemo;
};

// Formatted text (RTF) printed page by page.
class TnpqRichText : public TnpqObject {
    TARNEX_CLASS(TnpqRichText, TnpqObject)
public:
    explicit TnpqRichText(TComponent* AOwner = nullptr);
    ~TnpqRichText() override;

    // The RTF source lines.
    TStringList* Memo() const { return FMemo.get(); }
    void SetMemo(TStrings* Value);
    // The editor that lays the text out for printing (owned).
    TRichTextDocument* RichEdit() const { return FRichEdit.get(); }
    // Copies Value's text and page settings.
    void SetRichEdit(const TRichTextDocument* Value);
    // -1: not started or finished; otherwise the item goes on on the next page.
    Integer PageStart = -1;
    // Extra height on a continuation page (set by report code).
    Integer PageHeight = 0;
    // The compiled lines of Memo.
    TnrwTokenList Tokens;
    Integer TokenCount = 0;

    // From a rich text: the item's fields and the editor's content.
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TStringList> FMemo;
    std::unique_ptr<TRichTextDocument> FRichEdit;
};

// Rectangle, circle, horizontal or vertical line.
class TnpqShape : public TnpqObject {
    TARNEX_CLASS(TnpqShape, TnpqObject)
public:
    explicit TnpqShape(TComponent* AOwner = nullptr);
    ~TnpqShape() override;

    TPen* Pen() const { return FPen.get(); }
    void SetPen(TPen* Value);
    TBrush* Brush() const { return FBrush.get(); }
    void SetBrush(TBrush* Value);
    // One of the four shape kinds; other kinds are ignored.
    void SetObjectType(TnpqObjectType Value);

    // From a shape: the item's fields, Pen, Brush and the kind.
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TPen> FPen;
    std::unique_ptr<TBrush> FBrush;
};

// A bitmap; the picture is stored in the definition, the file name is not.
class TnpqImage : public TnpqObject {
    TARNEX_CLASS(TnpqImage, TnpqObject)
public:
    explicit TnpqImage(TComponent* AOwner = nullptr);
    ~TnpqImage() override;

    TBitmap* Image() const { return FImage.get(); }
    // Copies Value.
    void SetImage(TBitmap* Value);
    const QString& FileName() const { return FFileName; }
    // Loads the bitmap of Value and takes its size; nothing for the same name or "<none>". A file
    // that does not load shows its message as an error and changes nothing.
    void SetFileName(const QString& Value);

    // From an image: the item's fields and the bitmap.
    void Assign(TPersistent* Source) override;

private:
    std::unique_ptr<TBitmap> FImage;
    QString FFileName;
};

// A chart; it streams as the item's child.
class TnpqGrafico : public TnpqObject {
    TARNEX_CLASS(TnpqGrafico, TnpqObject)
public:
    explicit TnpqGrafico(TComponent* AOwner = nullptr);
    ~TnpqGrafico() override;

    TnrwDBChart* Chart() const { return FChart.get(); }
    // Copies Value's settings and, for each of its series, a new series of the same class.
    void SetChart(TnrwDBChart* Value);
    // Frees the current chart and keeps Value (a chart read inside this item).
    void LoadGrafico(TnrwDBChart* Value);

    // From a chart item: the item's fields and the chart with its series.
    void Assign(TPersistent* Source) override;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    // Takes the chart read inside it.
    void Loaded() override;

private:
    std::unique_ptr<TnrwDBChart> FChart;
};

// A barcode; it streams as the item's child.
class TnpqBarcode : public TnpqObject {
    TARNEX_CLASS(TnpqBarcode, TnpqObject)
public:
    explicit TnpqBarcode(TComponent* AOwner = nullptr);
    ~TnpqBarcode() override;

    TnBarcode* Barcode() const { return FBarcode.get(); }
    // Copies Value's settings.
    void SetBarCode(TnBarcode* Value);
    // Frees the current barcode and keeps Value (a barcode read inside this item).
    void LoadBarCode(TnBarcode* Value);
    // The compiled code (Bar_Caption).
    TnrwTokenList Tokens;
    Integer TokenCount = 0;

    // From a barcode item: the item's fields and the barcode's settings.
    void Assign(TPersistent* Source) override;

    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    TComponent* GetChildOwner() override { return this; }
    // Takes the barcode read inside it.
    void Loaded() override;

private:
    std::unique_ptr<TnBarcode> FBarcode;
};

// ---- Sections -----------------------------------------------------------------------------------

// One band of the report; its slot gives its kind (docs/report-model.md).
class TnpqSection : public TComponent {
    TARNEX_CLASS(TnpqSection, TComponent)
public:
    explicit TnpqSection(TComponent* AOwner = nullptr);

    TnrwReport* Parent() const { return FParent; }
    void SetParent(TnrwReport* Value) { FParent = Value; }

    // Layout y of the bottom edge.
    Integer Position() const { return FPosition; }
    void SetPosition(Integer Value) { FPosition = Value; }
    Integer SectionIndex = -1;
    TnpqSectionType SectionType = npqReport;
    TnpqSectionMode SectionMode = npqHeader;
    const QString& GroupField() const { return FGroupField; }
    void SetGroupField(const QString& Value) { FGroupField = Value; }
    bool StartPage = false;
    bool StartNumber = false;
    bool IsPrinted = true;
    Integer ColumnCount = 0;
    Integer ColumnWidth = 0;
    bool PrintOnEndText = false;
    Integer ColumnItem() const { return FColumnItem; }
    SmallInt GroupIndexTab = -1;
    SmallInt GroupIndexFld = -1;
    QString GroupValue = QStringLiteral("~");
    bool IsActive = true;
    bool IsStartPending = false;
    // Computed by CompileSections.
    Integer Height = 0;

    // From a section: position, group settings, the switches and columns; the slot, type and
    // mode stay.
    void Assign(TPersistent* Source) override;

    bool HasParent() const override { return true; }
    TComponent* GetParentComponent() const override;
    // Read inside a report: kept until Loaded puts it into its slot.
    void SetParentComponent(TComponent* Value) override;
    void Loaded() override;

private:
    friend class TnrwReport;
    TnrwReport* FParent = nullptr;
    Integer FPosition = 0;
    QString FGroupField;
    Integer FColumnItem = 0;
};

// ---- The report ---------------------------------------------------------------------------------

class TnrwReport : public TnpqPowerQuery {
    TARNEX_CLASS(TnrwReport, TnpqPowerQuery)
public:
    static constexpr Integer SlotCount = 52;

    explicit TnrwReport(TComponent* AOwner = nullptr);
    ~TnrwReport() override;

    // ---- Settings
    bool ReloadOnExecute = false;
    TnrwLayoutGrid Grid = nrwGridCustom;
    double GridX = 6.0;
    double GridY = 16.0;
    const QString& ChaveQuebraPagina() const { return FChaveQuebraPagina; }
    void SetChaveQuebraPagina(const QString& Value) { FChaveQuebraPagina = Value; }
    const QString& AtributosConfigRep() const { return FAtributosConfigRep; }
    void SetAtributosConfigRep(const QString& Value) { FAtributosConfigRep = Value; }
    const QString& TipoRelatorio() const { return FTipoRelatorio; }
    void SetTipoRelatorio(const QString& Value) { FTipoRelatorio = Value; }
    SmallInt Atividade = 0;
    TnrwPreview* Preview() const { return FPreview; }
    // Not owned; cleared when the preview goes.
    void SetPreview(TnrwPreview* Value);
    TNotifyEvent OnBeforeReport;
    TNotifyEvent OnAfterReport;
    TNotifyEvent OnBeforePage;
    TNotifyEvent OnAfterPage;
    TnrwSectionEvent OnBeforeSection;
    TnrwSectionEvent OnAfterSection;

    // The print-mode parameter (owned).
    TnpqParamItem* ReportForParam() const { return FReportForParam.get(); }
    // The page-break key of every page made, one line per page.
    TStringList* ChaveQuebraPaginaListas() const { return FChaveQuebraPaginaListas.get(); }
    // Pixels per inch of the definition as read ("PixelsPerInch"; the screen's for a new report).
    Integer DefinitionPixelsPerInch() const { return FPixelsPerInch; }
    // Layout y where pending memos resume; -1 when unset.
    Integer InicioMemoPendente = -1;

    // ---- Items
    Integer ObjectCount() const { return static_cast<Integer>(FObjects.size()); }
    Integer SectionCount() const { return SlotCount; }
    // nullptr outside the list.
    TnpqObject* GetObjects(Integer Index) const;
    // Replaces (and frees) the item at Index; ignored outside the list, for nil and for an item
    // listed here already.
    void SetObjects(Integer Index, TnpqObject* Value);
    // nullptr outside 0..51.
    TnpqSection* GetSections(Integer Index) const;
    // Replaces (and frees) the section of a slot; ignored outside the slots, for nil and for a
    // section a slot or another report holds.
    void SetSections(Integer Index, TnpqSection* Value);
    // First item of that name ignoring the case of A-Z; -1 when none (EnpqError "Erro: Nome de
    // objeto [%s] não existe" while ShowError is on).
    Integer GetObjectNameIndex(const QString& sName) const;
    bool ObjectNameExists(const QString& sName) const;
    // The named item of that class (a memo is a label); nullptr when no item has the name,
    // EnpqError when it is of another class.
    TnpqLabel* LabelByName(const QString& sName) const;
    TnpqMemo* MemoByName(const QString& sName) const;
    TnpqShape* ShapeByName(const QString& sName) const;
    TnpqImage* ImageByName(const QString& sName) const;
    TnpqGrafico* GraficoByName(const QString& sName) const;
    TnpqBarcode* BarcodeByName(const QString& sName) const;

    // Creators: a new item appended to the list; its index.
    Integer AddLabel(const QString& sName, const QString& sCaption, bool bEnabled, Integer iLeft, Integer iTop,
                     Integer iHeight, Integer iWidth);
    Integer AddMemo(const QString& sName, TStrings* cStrings, bool bEnabled, Integer iLeft, Integer iTop,
                    Integer iHeight, Integer iWidth);
    Integer AddRichText(const QString& sName, TStrings* cStrings, bool bEnabled, Integer iLeft, Integer iTop,
                        Integer iHeight, Integer iWidth);
    Integer AddShape(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                     Integer iWidth, TnpqObjectType eType);
    Integer AddRectangle(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                         Integer iWidth);
    Integer AddCircle(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                      Integer iWidth);
    // Vertical when iWidth < iHeight, else horizontal.
    Integer AddLine(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                    Integer iWidth);
    // A blank file name asks for one; a missing file is looked for by its bare name in the
    // working folder; -1 (after an error message) when there is none or the prompt is cancelled.
    Integer AddImage(const QString& sName, const QString& sFileName, bool bEnabled, Integer iLeft, Integer iTop,
                     Integer iHeight, Integer iWidth);
    Integer AddGrafico(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                       Integer iWidth);
    Integer AddBarcode(const QString& sName, bool bEnabled, Integer iLeft, Integer iTop, Integer iHeight,
                       Integer iWidth);

    bool RemoveObject(const QString& sName);
    bool RemoveObject(Integer _AIndex);
    // Both names must exist (EnpqError otherwise, whatever ShowError says).
    void ExchangeObject(const QString& sName1, const QString& sName2);
    void ClearObjects();
    // By Top, then Left.
    void SortObjects();
    // Appends an item read from a stream (EnpqError "Erro: %s" when it cannot join).
    void LoadObject(TnpqObject* cObject);

    // ---- Sections
    void ClearSections(bool bDefault);
    Integer AddSection(TnpqSectionType eType, TnpqSectionMode eMode, Word iHeight, const QString& sGroupField);
    // Slots are switched off by the designer; nothing here.
    bool RemoveSection(TnpqSectionType eType, TnpqSectionMode eMode, const QString& sGroupField);
    Integer GetSectionTop(Integer vIndex) const;
    Integer GetSectionBottom(Integer vIndex) const;
    // Puts a section read from a stream into the slot its SectionIndex names, freeing the one
    // there (EnpqError "Erro: %s" when it cannot).
    void LoadSection(TnpqSection* cSection);
    // Section heights, the items' sections and FooterStart; False when a group field is missing
    // (shown while ShowError is on).
    bool CompileSections();

    // ---- Caption expressions (docs/report-model.md)
    // The keywords after "@" in search order ("VAREXE" before "VAR").
    static const std::array<TnrwTokenKeyword, 13>& TokenKeywords();
    // Compiles Lines into Tokens and answers the number of valid tokens: 0 for no lines; a text
    // that does not compile gives one nrwtkError token (Field = the error's code). Never raises
    // for a bad text. Total keywords set their field's need flags (SetupTotalFields first).
    Integer ParseTokens(const TStrings* Lines, TnrwTokenList& Tokens);
    // Compiles the page-break key, the attributes template and the captions of labels, memos,
    // rich texts and barcodes: all of them with bSetup, else only items whose Tag is 1 (then 0).
    void CompileStrings(bool bSetup);
    // Evaluates Count tokens over Input() into Output() for the current record, page and totals;
    // True when the result is multi-line (a memo or rich-text Item, or a memo field expanded).
    // Data access failures of display fields reach the caller.
    bool ExecuteTokens(const TnrwTokenList& Tokens, Integer Count, TnpqObject* Item);
    // The text of a date, time, page or total keyword.
    QString ReadValue(TnrwParseToken eToken, SmallInt iTable, SmallInt iField);
    // The source lines the tokens point into (the caller fills them before evaluating) and the
    // lines an evaluation gives.
    TStringList* Input() const { return FInput.get(); }
    TStringList* Output() const { return FOutput.get(); }
    const TnrwTokenList& ChaveQuebraPaginaTokens() const { return FChaveQuebraPaginaTokens; }
    Integer ChaveQuebraPaginaTokenCount() const { return FChaveQuebraPaginaTokenCount; }
    // Some caption uses "@PAGECOUNT" (set by the compiler; a run then counts pages first).
    bool IsPageCount = false;
    // False in a run's counting pass: totals do not accumulate.
    bool IsDrawNormal = true;
    Integer PageCount = 0;

    // ---- Publication attributes
    // The attributes template: AtributosConfigRep, or one member per rule whose source a
    // parameter or column is, then "NomeInterno". Shown as the preview's hint in internal use.
    QString PegarAtributosConfig();
    // The template in force (CompileStrings) and its tokens.
    const QString& AtributosConfig() const { return FAtributosConfig; }
    const TnrwTokenList& AtributosTokens() const { return FAtributosTokens; }
    Integer AtributosTokenCount() const { return FAtributosTokenCount; }
    // The page's attributes for the current record: the template evaluated with the texts that
    // references give escaped for JSON strings; its first line (empty when none).
    QString ExecuteAtributos();

    // ---- Totals
    // Levels: 1 the whole report, 2 to 7 the group levels. The next record updates TotalLevel
    // down to 1; captions show DisplayLevel.
    Byte TotalLevel = 1;
    Byte DisplayLevel = 1;
    // Matches the descriptors to the current tables and fields: flags cleared, a field whose type
    // changed loses its accumulators.
    void SetupTotalFields();
    // Accumulators for the fields the compiled captions need.
    void SetupTotalValues();
    // Clears levels iStart to iFinish (level 1 only with bSetup).
    void ResetTotalValues(bool bSetup, Byte iStart, Byte iFinish);
    // Adds the current record to levels TotalLevel down to 1 (nothing while IsDrawNormal is off).
    void UpdateTotalValues();
    // The descriptor of a field; nullptr when there is none.
    const TnrwTotalField* TotalField(Integer iTable, Integer iField) const;

    // ---- Item output to the preview's page store (nrwClassOutput.cpp, nrwClassWrap.cpp)
    // Writes one item into the current store page (nothing while IsDrawNormal is off, except
    // memos, which are measured).
    void PrintObject(TnpqObject* cObject);
    void SaveLabel(TnpqLabel* cLabel);
    // A font record when F differs from the last one written on the page.
    void SaveFont(const TFont* F);
    void SaveImage(TnpqImage* cImage);
    // The current data picture in the label's page box.
    void SaveDbImage(TnpqLabel* cLabel);
    void SaveGrafico(TnpqGrafico* cGrafico);
    void SaveBarCode(TnpqBarcode* cBarCode);
    void SaveShape(TnpqShape* cShape);
    // iRight and iBottom are a width and a height.
    void SaveBoundary(Integer iLeft, Integer iTop, Integer iRight, Integer iBottom);
    // Output() as text-rich-text records of the next rich-text index.
    void SaveRichTextLines(bool LastPage);
    // The next page of a rich text: its picture and its RTF; IsPageEnd and PageStart set while
    // pages remain.
    void SaveRichText(TnpqRichText* cRichText);
    // Rtf laid out Width wide: when it fits one page of Height, that page lowered in steps of 5
    // while it stays one page (never below 5); the text written back.
    QByteArray FitRichTextPage(const QByteArray& Rtf, Integer Width, Integer Height, Integer* Fitted = nullptr);
    void SaveCaptionItem();
    void SaveCertificateItem();
    // Breaks the lines to the item's width: characters on the grid in text mode, laid out in
    // the item's font otherwise. Lines end with the code-1 mark unless _ANaoPorChar1.
    void WrapText(TStrings* _AStrings, TnpqLabel* cLabel, bool _ANaoPorChar1, bool _APegarDiferencaMemo);
    // WrapText always with the margin and never scaled by the page height.
    void WrapTextFixa(TStrings* _AStrings, TnpqLabel* cLabel, bool _ANaoPorChar1);
    // Back to a state where the next text writes its font (report and page start).
    void ResetLastFont();
    // The picture a data image is loaded into.
    TPicture* Picture() const { return FPicture.get(); }
    // Offset section printing adds to every item's layout box.
    TPoint DeltaPoint;
    TnrwTipoImpressao fLayoutTechnologyIsChar = nrwtiGrafico;
    // Page height the definition was loaded with, 0 when unknown.
    double FTamanhoOriginal = 0;
    Integer fItemCount = 0;
    Integer fDynamicHeight = 0;
    Integer fSectionHeight = 0;
    Integer fSectionPosition = 0;
    bool IsPageEnd = false;
    Integer FRtfIndex = 0;
    // The section items are printed from (vertical lines beside a growing memo), or nil.
    TnpqSection* fCurrentSection = nullptr;

    // ---- Copies and streaming
    void Assign(TPersistent* Source) override;
    void AssignLayout(TPersistent* Source);
    void GetChildren(const TGetChildProc& Proc, TComponent* Root) override;
    // The print-mode parameter read from a definition replaces the report's own.
    void AttachParamItem(TnpqParamItem* AItem) override;
    void DefineProperties(TFiler* Filer) override;

    // ---- Definition files (nrwClassFiles.cpp)
    // FileItems from the file, then OpenFileItems; ReportName, TamanhoOriginal and the
    // choice-list check follow whatever the result. Messages as docs/report-model.md says.
    bool LoadFromFile(const QString& sFileName) override;
    // The lines in FileItems: a report text, a query text (taken with Assign) or a legacy one.
    // With _ASohLayout only the layout is taken and compiled; else the selections after the
    // first get their datasets. A text that does not read leaves sections and items cleared.
    bool OpenFileItems(const QString& sFileName, bool _ASohLayout);
    // A report text from the start of the stream, taken with Assign; errors: error dialog.
    bool OpenFromStream(TStream& _AStream);
    bool OpenFromString(const QString& _AString);
    // The print-mode parameter read inside the report replaces the report's own ("Erro: %s").
    void LoadReportForParam(TnpqParamItem* _AParam);
    // Page height of the last definition file loaded.
    double TamanhoOriginal() const { return FTamanhoOriginal; }

    // ---- Legacy report files, read only (nrwClassLegacy.cpp, nrwClassLegacyBlock.cpp)
    // The block format when FileItems starts with the magic (bare or in "<>") and "BEGIN REPORT",
    // else the sectioned file sFileName. Messages as docs/report-model.md says.
    bool OpenLegacyItems(const QString& sFileName);
    // Reads the sectioned file itself, in Windows-1252; True when it was read to its end.
    bool OpenSectionedItems(const QString& sFileName);
    // Reads FileItems as a block file and empties it; True when the lines were read to the end.
    bool OpenBlockItems();
    // A font and caption setting of the sectioned format: topic 1 the title, 2 the header, 3 the
    // footer (caption and font), 4 the record font; other topics change nothing.
    void LoadGrid(Byte vTopic, const QString& vVersion, const QString& vString);
    // A filter condition row of value iValue of the first selection at position iRow: seven
    // "|"-ended fields (unused, operator, five operands); a blank text adds nothing.
    void LoadFilterRow(Integer iValue, Integer iRow, const QString& sText);
    // The selection the legacy readers fill with tables, joins and values: the first one, or a
    // scratch one while only the layout is read, so the report's own stays as it was.
    TnpqQuery* LegacyQuery();
    // ---- Report code (nrwClassDll.cpp, nrwReportEvents.h; docs/report-model.md)
    // Report libraries get Handle(); "Self" of DelphiObjProperty gives it in decimal.
    // What DLLExecute hands a report library: the handle and the service table.
    const TnpqReportCodeSource& ReportCode() const;
    // The event object the parameter set holds, or nullptr.
    TnrwReportEvents* ReportEvents() const;
    std::unique_ptr<TnpqEventosRelatorio> CriarEventos(const TnrwEventosClasse* Classe,
                                                       rtl::TSharedLibrary& Biblioteca) override;
    // True for 51; otherwise no page end pending and PagePoint.Y + the section's Height below
    // FooterStart. A slot outside 0..51 or without a section is False.
    bool DelphiCanPrintSection(Integer iSection) const;
    // Pairs (slot, repetitions), an odd last element ignored: PagePoint.Y + the sum of Height x
    // repetitions not above FooterStart.
    bool DelphiCanPrintSection(const std::vector<Integer>& iSectionsSectionVezes) const;
    // A memo's or rich text's lines joined by CR LF, a label's caption; "" for no item of that
    // name; EnpqError for another kind of item.
    QString GetDelphiObjCaption(const QString& _AName);
    // The text as the item's lines or caption, compiled again; nothing for no item of that name.
    void SetDelphiObjCaption(const QString& _AName, const QString& Value);
    // A published property of the item (or "Report") as text, through object properties by
    // "."; set from _ANewValue when given. The value before setting is returned; kinds without
    // a text form give "" and are not set. "Report"/"Self" is the handle.
    QString DelphiObjProperty(const QString& _AObjName, const QString& _APropName, const QString* _ANewValue);
    // A null variant reads only.
    QString DelphiObjProperty(const QString& _AObjName, const QString& _APropName, const QVariant& _ANewValue);
    QString ObjProperty(const QString& _AObjName, const QString& _APropName, const QVariant* _ANewValue);
    // nullptr for no item of that name; EnpqError for another kind.
    TnpqRichText* RichByName(const QString& sName) const;
    bool DelphiIni() const { return FDelphiIni; }
    void SetDelphiIni(bool Value) { FDelphiIni = Value; }
    bool CSLIsPageEnd() const { return FCSLIsPageEnd; }
    // True forces the end of the open page (once); False does nothing.
    void SetCSLIsPageEnd(bool Value);
    // Prints the slot with the page handling of a run driven by report code: footers of the
    // previous record before a detail, a new page (headers, pending memos) when it does not fit,
    // group headers before a detail. A section that no empty page holds shows "Erro: As seções
    // são muito altas para ajustar em uma página." and aborts the run (EAbort; every later call
    // raises it again).
    void DelphiPrintSection(Integer iSection);
    // DelphiPrintSection, then not CSLIsPageEnd.
    bool RepPrintSection(Integer _ASectionNo);
    // The preview's progress; True when the user asked to stop.
    bool CSLShowProgress(Integer iCount, Integer iTotal);
    // State of a run driven by report code.
    bool FDelphiIni = false;
    bool FDelphiCanNextSection = true;
    bool FDelphiCanFinishPage = false;
    bool FDelphibIsDetail = false;
    bool FCSLIsPageEnd = false;
    Integer FDelphiFinishPage = 0;
    // A section no page holds ended the run.
    bool FDelphiAbortado = false;
    // The report-code body of a pass: the event object's print or the library's Imprimir,
    // then the open page's footers; an empty page when nothing printed. Failures of report
    // code are EnpqError with their message (the open page and the store finished first).
    void RunReportCode();
    // DllName names a library in the data model's report-library folders.
    bool ReportLibraryFound() const;
    // The event object's print, else the library's Imprimir through the data model; failures
    // of report code are EnpqError with their message (EAbort stays).
    void CallReportCode();

    // ---- Parameters, preview binding, message list and the run (nrwClassParams.cpp,
    //      nrwClassPreview.cpp, nrwClassRun.cpp; docs/report-model.md)
    // The process-wide 32-bit handle report code knows this report by: 1, 2, 3 ... in the order
    // reports are made, never reused.
    Integer Handle() const { return FHandle.Value; }
    // The live report of that handle; nullptr for a freed report's handle or one never given.
    static TnrwReport* FindByHandle(Integer AHandle);
    // The print-mode parameter in its configured form (alias "ReportFor").
    void ReportForConfigParams();
    // Cursor mode gathers the data model filter's parameters, report-code mode none; every mode
    // then merges the print-mode parameter (a value of " " keeps the one already entered).
    void CompileParamsMake(bool _AIgnoreOrderBy) override;
    // The filter (cursor and report-code modes) and the print-mode parameter take back the values.
    void CompileParamsSave(bool _AIgnoreOrderBy) override;
    // Cursor and report-code modes clear the first selection's columns.
    void SetUseTable(TnrwType Value) override;
    // A memo field met, or a memo or rich-text item.
    bool HasMemo() override;
    // The preview's printing and export; without a preview an error dialog and False.
    bool PrintReport(bool bShowDialog, Integer iFirstPage, Integer iLastPage) override;
    bool ExportReport(const QString& sFileName, const QString& sPassword, bool _APodeExportar) override;
    // The export dialog in report mode on the report's preview, without parameters, to a file;
    // without a preview the error dialog of ExportReport and False.
    bool ShowExportDialog() override;
    // After the preview printed: the page-break keys of the printed pages, each with its page
    // count, to the data model's OnAfertPrint.
    void DoAfterPrint(TnrwPreview* _APreview, const QString& _ANomeImpressora, const QString& _APorta,
                      bool _AEhModoCaracter, Integer _AQuant, Integer _APaginaInicial, Integer _APaginaFinal);
    // The attached message list (not owned; cleared when it is freed).
    TnFraListaMensagem* nFraListaMensagem() const { return FnFraListaMensagem; }
    void SetnFraListaMensagem(TnFraListaMensagem* Value);
    // Forwarded to the message list; nothing (an empty text) without one.
    void MsgConfigurar(const TnStringArray& _AColunas);
    void MsgLimparListaMensagem();
    void MsgMensagem(const QString& _AMensagem);
    void MsgMensagem(Integer _AImageIndex, const QString& _AMensagem);
    void MsgMensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem);
    void MsgMensagem(TnTipoMensagem _AnTipoMensagem, const QString& _AMensagem, const TnStringArray& _AStrings);
    QString MsgGerarTxtConteudo() const;
    // Runs the report into the preview's store (docs/report-model.md): True when it was produced;
    // False without a preview, when the parameters or the query were refused, a group field is
    // missing, there are no records (one empty page), a detail is taller than a page, or in
    // report-code mode. Label sheets go to PrintLabels after the data step (True, also without
    // records). A report with a DllName raises EnpqError. Errors of the data and of report code
    // reach the caller after the closing steps.
    bool Execute(const QString& sFileName) override;
    // One report of a sequence: the page count goes on from the report before.
    bool FEmSeq = false;
    // Runs printed into one store: the next run goes on in the open store / leaves it open.
    bool GetIgnorarInicio() const { return IgnorarInicio; }
    void SetIgnorarInicio(bool Value) { IgnorarInicio = Value; }
    bool GetIgnorarFinal() const { return IgnorarFinal; }
    void SetIgnorarFinal(bool Value) { IgnorarFinal = Value; }
    // The store's pages so far.
    Integer GetActualPageNo() const { return ActualPageNo; }
    // Passes still to run (2 with "@PAGECOUNT": a counting pass first).
    Byte FDelphiiCycle = 0;
    // The most values (rows times columns) of a query-mode run kept in memory: a result within
    // them is counted as it is fetched and read again from memory; a larger one (or one with blob
    // fields) is counted by its server and read forward only, its statement run for each pass.
    static inline Integer KeptValuesLimit = 65536;

private:
    // The page loop of one pass over the records; True when a detail did not fit an empty page.
    // A Total not known (-1) becomes the records read when the pass reaches the end of the data.
    bool RunPages(Integer& Total);
    // The run's progress: "Processando N%" (the page being made while the total is not known)
    // with pending events handled; True when the user asked to stop.
    bool PollProgress(Integer Records, Integer Total);
    // Page and report footers and the page's end; page 1 of the last pass is readable at once.
    void FinishPageWithFooters();
    // The report's entry in the handle table, taken when it is made and given back when freed.
    struct THandleSlot {
        explicit THandleSlot(TnrwReport* Report);
        ~THandleSlot();
        THandleSlot(const THandleSlot&) = delete;
        THandleSlot& operator=(const THandleSlot&) = delete;
        const Integer Value;
    };
    THandleSlot FHandle{this};
    TnFraListaMensagem* FnFraListaMensagem = nullptr;
    void ForwardLoadScapes(TObject* _AScapesList);
    void ForwardSaveScapes(TObject* _AScapesList);
    void BindPreviewEvents(TnrwPreview* Target, bool Bind);

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The query model's classes, the report classes and the chart's series.
    bool DefinitionClassAllowed(TClass Class) const override;

private:
    friend class TnpqObject;
    friend class TnrwTokenCompiler;
    template <class T>
    T* ItemByName(const QString& sName, const char* Kind) const;
    Integer Append(TnpqObject* Item, const QString& sName, bool bEnabled, Integer iLeft, Integer iTop,
                   Integer iHeight, Integer iWidth);
    // An item leaving the list on its own (freed while listed).
    void DetachObject(const TnpqObject* Item);
    void NamesChanged() { FNamesValid = false; }
    void BuildNames() const;
    static Integer InchesToPixels(double Inches);
    static TnpqSectionType SlotType(Integer Slot);
    static TnpqSectionMode SlotMode(Integer Slot);
    bool IsGridXStored() const;
    bool IsGridYStored() const;
    // The group field's selection and column among the output columns, as the record cursor
    // resolves it before a run; -1 when missing.
    void FindGroupField(const QString& Field, SmallInt& Tab, SmallInt& Fld);
    // A bracketed name as a data field, a parameter or a variable (nrwtkNone when none); with
    // OnlyFields, only as a data field.
    TnrwParseToken ResolveReference(const QString& Name, bool OnlyFields, SmallInt& Tab, Integer& Index);
    void MarkTotalNeed(TnrwParseToken Kind, SmallInt Tab, Integer Fld);
    // Evaluation helpers (nrwClassTokens.cpp).
    QString InputText(const TnrwTokenRecord& Token) const;
    QString ErrorText(const TnrwTokenRecord& Token) const;
    QString ParamText(Integer Index) const;
    QString FieldDisplayText(SmallInt Tab, Integer Fld);
    bool FieldIsNull(SmallInt Tab, Integer Fld);
    bool PartHasData(const TnrwTokenList& Tokens, Integer From, Integer Count, Integer& End);
    // Totals helpers (nrwClassTotals.cpp).
    QString TotalText(TnrwParseToken Kind, SmallInt Tab, Integer Fld);
    Int64 TotalInteger(Integer Tab, Integer Fld, TFieldType Type);

    // Item output helpers (nrwClassOutput.cpp, nrwClassWrap.cpp).
    bool WriteItem(const TnrwItemRecord& Item);
    // A record of the image layout in the item's page box, with the payload Payload stores.
    void WriteBoxRecord(TnrwItemType Kind, const TnpqObject* Item,
                        const std::function<bool(TnrwPageStore&, Int64&, Integer&)>& Payload);
    // Page coordinates are 16-bit: out-of-range values are clamped, never wrapped.
    static SmallInt Clamp16(Int64 V) { return static_cast<SmallInt>(std::clamp<Int64>(V, -32768, 32767)); }
    void SetupWrapMemo();
    // The blob of a data field into FPicture: a picture format Qt recognises, else read as a BMP.
    // False for a null or empty value (nothing to draw).
    bool LoadDataImage(SmallInt Tab, Integer Fld);
    void WrapLines(TStrings* Lines, TnpqLabel* cLabel, bool NaoPorChar1, bool Margem, bool Escalar);
    std::unique_ptr<TCanvas> FWrapCanvas;
    std::unique_ptr<TRichTextDocument> FTempRich;
    Integer FPageNumber = 0;
    std::vector<TnpqObject*> FObjects;
    std::vector<TnpqSection*> FSections;
    mutable QHash<QString, Integer> FNames;  // first index of each folded name
    mutable bool FNamesValid = false;
    TnrwPreview* FPreview = nullptr;
    std::unique_ptr<TnpqParamItem> FReportForParam;
    std::unique_ptr<TStringList> FChaveQuebraPaginaListas;
    std::unique_ptr<TFont> FLastFont;
    std::unique_ptr<TPicture> FPicture;
    std::unique_ptr<TStringList> FInput;
    std::unique_ptr<TStringList> FOutput;
    std::unique_ptr<TStringList> FTempList;
    QString FChaveQuebraPagina;
    TnrwTokenList FChaveQuebraPaginaTokens;
    Integer FChaveQuebraPaginaTokenCount = 0;
    QString FAtributosConfig;
    TnrwTokenList FAtributosTokens;
    Integer FAtributosTokenCount = 0;
    // While the attributes are evaluated: texts from references are escaped for JSON strings.
    bool FEscaparJson = false;
    std::vector<std::vector<TnrwTotalField>> FTotals;
    QString FAtributosConfigRep;
    QString FTipoRelatorio;
    Integer FPixelsPerInch = 96;
    // What a legacy file's tables, joins and values go to while only its layout is read.
    std::unique_ptr<TnpqPowerQuery> FLegacyScratch;

    // ---- Section and page printing (nrwClassPrint.cpp) --------------------------------------
public:
    // The slots by kind (docs/report-model.md).
    static constexpr Integer ReportHeaderSlot = 0;
    static constexpr Integer PageHeaderSlot = 1;
    static constexpr Integer FirstGroupHeader = 2;
    static constexpr Integer LastGroupHeader = 7;
    static constexpr Integer FirstDetail = 8;
    static constexpr Integer LastDetail = 43;
    static constexpr Integer FirstGroupFooter = 44;
    static constexpr Integer LastGroupFooter = 49;
    static constexpr Integer PageFooterSlot = 50;
    static constexpr Integer ReportFooterSlot = 51;
    // A run: BeginReport; per page BeginPage, slots 0 and 1, PrintPendingMemos, then headers,
    // details and footers as the data asks, FinishPage; at the end FinishReport.
    // A new page store (unless IgnorarInicio), counters, fonts and the status area.
    void BeginReport();
    // The global record, the store reopened for reading (page 1 shown); nothing with IgnorarFinal.
    void FinishReport();
    // The next page: key line, page record, caption record and, with _AComMoldura, the shapes
    // of no section (the page frame).
    void BeginPage(bool _AComMoldura);
    // Caption and certificate records, the page's item count.
    void FinishPage();
    // One slot: fit, group changes, columns, footers, memo growth. A section that does not fit
    // sets IsPageEnd and prints nothing; slots outside 0..51 and inactive ones do nothing.
    void PrintSection(Integer iSection);
    // The labels, memos and rich texts cut at the last page end, continued here; True when one
    // was (FTemMaisMemo: one goes on further).
    bool PrintPendingMemos();
    // "Processando N%" in the preview's status at even percentages; True when the user asked
    // to stop. Above 500% raises "Progresso maior que 500%".
    bool ShowProgress(Integer iCount, Integer iTotal);
    Integer ActualPageNo = 0;
    bool IsPageCounted = false;
    // No group header, detail, group footer or continuation printed yet on this page.
    bool IsNewPage = false;
    Integer iSectionLast = -1;
    bool FTemMaisMemo = false;
    // Reports printed in sequence into one store: keep the open store, or leave it open.
    bool IgnorarInicio = false;
    bool IgnorarFinal = false;
    // Set by report code when its data has ended.
    bool FDelphiEof = false;
    // The current page record (the run sets GridX and GridY).
    TnrwPageRecord rPage;

private:
    // Some active group header from Level up to 2 sees a value other than its GroupValue.
    bool GroupChanged(Integer Level);
    QString GroupCurrentValue(const TnpqSection* S);
    // The group headers the current record opens and then its detail fit above FooterStart
    // (hidden headers take no room); True when it opens no group. A StartPage header that
    // waits for the next page ends this one either way.
    bool GroupStartFits();
    // The data is at its end for the report footer.
    bool ReportDataEnded();
    // Places and writes the section's items; the page advances unless a column shares the line.
    void PrintSectionItems(Integer iSection, TnpqSection* S, bool StepBack);
    // Internal use: the key list beside the program.
    void SaveChaveQuebraPaginaFile();
    // A detail, group footer or continuation printed on this page.
    bool fPageHasData = false;

    // ---- Label sheets (nrwClassLabels.cpp; docs/report-model.md) ----------------------------
public:
    // The label run after the parameter and data step: every item once per record in its cell,
    // from the cell "EtiLinha"/"EtiColuna" name (1 when missing, not a number or below 1) on the
    // first page, one page per sheet, the totals updated per label. With no record, one empty
    // page. False (an error dialog, no page) when the settings give no cell or a length that is
    // not a finite number of page pixels. With a DllName report code places the labels
    // (DelphiPrintLabel); its error reaches the caller after the open sheet and the store were
    // finished.
    bool PrintLabels();
    // For report code in a label run: the next label, in the cell after the last one (the start
    // cell first), a new sheet after a full one. EnpqError outside a label run.
    void DelphiPrintLabel();
    // Label state in screen pixels: last item index, rows and columns, first cell, pitches
    // (label plus gutter), and the cell of the last label report code placed (1-based).
    Integer FDelphiLabiCount = -1;
    Integer FDelphiLabiRowCount = 0;
    Integer FDelphiLabiColCount = 0;
    Integer FDelphiLabiTop = 0;
    Integer FDelphiLabiLeft = 0;
    Integer FDelphiLabiHeight = 0;
    Integer FDelphiLabiWidth = 0;
    Integer FDelphiLabiRow = 1;
    Integer FDelphiLabiCol = 1;

private:
    // The run's label step: PrintLabels, then the cursor closed in cursor mode; a store half
    // written when an error comes is dropped.
    bool RunLabels();
    // The label state from the settings; False when they give no cell or a bad length.
    bool SetupLabels();
    Integer LabelStart(const QString& Alias);
    // One label at that cell: DeltaPoint, totals, the cell's boundary, every item.
    void PrintLabelCell(Integer Row, Integer Col);
    // Record-driven pages until the data ends.
    void PrintLabelPages(Integer Row, Integer Col);
    // Report code places the labels; the open sheet is finished however it ends (one empty
    // sheet when it placed none).
    void PrintCodeLabels(Integer Row, Integer Col);
    // Report code placed a label since the last full sheet.
    bool LabelPageOpen() const;
    // Report code runs inside PrintLabels.
    bool FLabelRun = false;

    // ---- Inner reports (nrwClassInner.cpp; docs/report-model.md) ----------------------------
public:
    // Runs the report _AnDM publishes as "nrwReport" into this report's store as a
    // continuation: this page ends (once), the inner report goes on with the page numbers, the
    // page keys, the message list and the print mode, without its parameter dialog; afterwards
    // both reports and the preview have their state back (also when the inner run raises).
    // Nothing for nil; EnpqError for a component without such a report, and for a report that is
    // already running (itself, or one of the reports it runs inside).
    virtual void RepInterno(TComponent* _AnDM);
    // The same with a new instance of the registered class of that name (no owner), freed after
    // the run; EnpqError when no component class has the name.
    void RepInterno(const QString& _AClassName);
    // The inner report's OnAfterParams: a report that does not display its parameters saves
    // them (CompileParamsSave with False).
    virtual void nrwReportAfterParams(TObject* Sender);

private:
    // Inside a RepInterno call, as the outer or the inner report.
    bool FInnerActive = false;

    // Registers the handle while the report lives; declared last, so it goes first and frees
    // the event object while the report is whole.
    std::unique_ptr<TnrwReportCode> FReportCode = std::make_unique<TnrwReportCode>(this);
};

namespace nrwClass {
// Registers the item classes, the section and the report for streaming, in this order:
// TnpqLabel, TnpqMemo, TnpqRichText, TnpqShape, TnpqImage, TnpqGrafico, TnrwDBChart, TnBarcode,
// TnpqBarcode, TnpqSection, TnrwReport. Runs at start-up; calling it again is harmless.
void RegisterReportClasses();
// The names of those classes in their order.
const QStringList& ReportClassNames();

// Text as the inside of a JSON string: quotes, backslashes and control characters escaped.
QString EscaparTextoJson(const QString& Text);

// The words of the legacy formats' keyword resources TnrwObjects (23) and TnrwProperties (102),
// in resource order; each list is read on the first call and kept.
const TStringList& ObjectKeywords();
const TStringList& PropertyKeywords();
}  // namespace nrwClass
