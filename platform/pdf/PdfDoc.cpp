#include "platform/pdf/PdfDoc.h"

#include <hpdf.h>
#include <hpdf_streams.h>

#include <QtGlobal>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "platform/classes/Stream.h"
#include "platform/rtl/CodePage.h"
#include "platform/widgets/Bitmap.h"
#include "platform/widgets/Jpeg.h"

namespace {

constexpr Double MaxCoord = 1e5;

// Finite and within +-1e5; NaN gives 0.
HPDF_REAL Coord(Double V) {
    if (std::isnan(V)) {
        return 0;
    }
    return static_cast<HPDF_REAL>(std::clamp(V, -MaxCoord, MaxCoord));
}

const QString ErrorPrefix = QStringLiteral("Erro ao gerar o PDF: ");

[[noreturn]] void Fail(const QString& What) {
    throw EPdfError(ErrorPrefix + What);
}

[[noreturn]] void FailHaru(const char* Action, HPDF_STATUS Code, HPDF_STATUS Detail) {
    Fail(QStringLiteral("falha ao %1 (erro 0x%2 da biblioteca de PDF, detalhe %3)")
             .arg(QString::fromUtf8(Action))
             .arg(static_cast<uint>(Code), 4, 16, QLatin1Char('0'))
             .arg(static_cast<qulonglong>(Detail)));
}

// The failure of Status, else the error left in Doc, taken (the document's error cleared so it
// stays usable); false when there is none.
bool TakeError(HPDF_Doc Doc, HPDF_STATUS Status, HPDF_STATUS& Code, HPDF_STATUS& Detail) {
    Code = HPDF_GetError(Doc);
    if (Status == HPDF_OK && Code == HPDF_OK) {
        return false;
    }
    Detail = HPDF_GetErrorDetail(Doc);
    if (Code == HPDF_OK) {
        Code = Status;
        Detail = 0;
    }
    HPDF_ResetError(Doc);
    return true;
}

// EPdfError naming Action when the library failed.
void Check(HPDF_Doc Doc, HPDF_STATUS Status, const char* Action) {
    HPDF_STATUS Code = HPDF_OK, Detail = 0;
    if (TakeError(Doc, Status, Code, Detail)) {
        FailHaru(Action, Code, Detail);
    }
}

// The library keeps the last error in the document (HPDF_GetError, HPDF_GetErrorDetail) until
// Check reads and resets it; the handler only stands in for a jump out of the library.
void HPDF_STDCALL OnHaruError(HPDF_STATUS, HPDF_STATUS, void*) {}

std::atomic<Int64> NextSerial{1};

// Text as Windows-1252 bytes into Out (reused); a character outside the page, a pair of
// surrogates counting as one, and NUL become '?'.
void EncodeText(const QString& Text, std::string& Out) {
    Out.clear();
    const qsizetype N = Text.size();
    const QChar* P = Text.constData();
    for (qsizetype I = 0; I < N; ++I) {
        const char16_t C = P[I].unicode();
        if (QChar::isHighSurrogate(C) && I + 1 < N && QChar::isLowSurrogate(P[I + 1].unicode())) {
            ++I;
            Out.push_back('?');
            continue;
        }
        const unsigned char B = C < 0x80 ? static_cast<unsigned char>(C) : rtl::codepage::ToByte(C);
        Out.push_back(B == 0 ? '?' : static_cast<char>(B));
    }
}

// --- Fonts ----------------------------------------------------------------------------------------

constexpr const char* StandardFonts[] = {
    "Times-Roman", "Times-Bold",     "Times-Italic",      "Times-BoldItalic",
    "Helvetica",   "Helvetica-Bold", "Helvetica-Oblique", "Helvetica-BoldOblique",
    "Courier",     "Courier-Bold",   "Courier-Oblique",   "Courier-BoldOblique",
    "Symbol",      "ZapfDingbats",
};
constexpr int StandardFontCount = static_cast<int>(std::size(StandardFonts));

struct TFontAlias {
    const char* Name;
    int Index;
};
constexpr TFontAlias FontAliases[] = {
    {"Arial", 4},       {"Arial-Bold", 5},       {"Arial-Italic", 6},        {"Arial-BoldItalic", 7},
    {"Courier New", 8}, {"Courier New-Bold", 9}, {"Courier New-Italic", 10}, {"Courier New-BoldItalic", 11},
};

// The standard font index of Name (case ignored), -1 when refused.
int FontIndex(const QString& Name) {
    for (int I = 0; I < StandardFontCount; ++I) {
        if (Name.compare(QLatin1String(StandardFonts[I]), Qt::CaseInsensitive) == 0) {
            return I;
        }
    }
    for (const TFontAlias& A : FontAliases) {
        if (Name.compare(QLatin1String(A.Name), Qt::CaseInsensitive) == 0) {
            return A.Index;
        }
    }
    return -1;
}

// --- Drawing state ----------------------------------------------------------------------------------

struct TRgb {
    HPDF_REAL R = 0, G = 0, B = 0;
    bool operator==(const TRgb&) const = default;
};

TRgb ToRgb(TColor Value) {
    const TColor C = rtl::ColorToRGB(Value);
    return {rtl::GetRValue(C) / 255.0f, rtl::GetGValue(C) / 255.0f, rtl::GetBValue(C) / 255.0f};
}

struct TDash {
    std::array<HPDF_UINT16, 8> Pattern{};
    HPDF_UINT Count = 0;
    HPDF_UINT Phase = 0;
    bool operator==(const TDash&) const = default;
};

// The state painting uses; what the page's content holds is kept apart so only changes are
// written.
struct TGraphicState {
    TRgb Fill;
    TRgb Stroke;
    HPDF_REAL LineWidth = 1;
    TDash Dash;
    HPDF_Font Font = nullptr;
    HPDF_REAL FontSize = 0;
};

// One piece of the path being built; it reaches the page only when painted.
struct TSegment {
    enum TKind : unsigned char { skMove, skLine, skEllipse, skClose } Kind;
    HPDF_REAL A, B, C, D;
};

class THaruImage : public TPdfImage {
public:
    THaruImage(HPDF_Image Image, Int64 Serial) : FImage(Image), FSerial(Serial) {}
    HPDF_Image Image() const { return FImage; }
    Int64 Serial() const { return FSerial; }

private:
    HPDF_Image FImage;
    Int64 FSerial;
};

// The dash operator (libharu writes "[16 8 ] 0 d").
HPDF_STATUS WriteDash(HPDF_Page Page, const TDash& D) {
    return HPDF_Page_SetDash(Page, D.Count ? D.Pattern.data() : nullptr, D.Count, D.Phase);
}

}  // namespace

// --- TPdfDoc::TImpl ---------------------------------------------------------------------------------

struct TPdfDoc::TImpl {
    class TCanvas;

    HPDF_Doc Doc = nullptr;
    TPdfCompressionMethod Compression = TPdfCompressionMethod::cmNone;
    bool Started = false;
    Int64 Serial = 0;
    Integer PageWidth = 612;
    Integer PageHeight = 792;
    Integer Pages = 0;
    HPDF_Page Page = nullptr;
    std::array<HPDF_Font, StandardFontCount> Fonts{};
    std::unordered_map<QString, std::unique_ptr<TPdfImage>> Images;
    std::unique_ptr<TCanvas> Canvas;
    QByteArray SaveBuffer;

    HPDF_Font Font(int Index) {
        if (!Fonts[Index]) {
            HPDF_Font F = HPDF_GetFont(Doc, StandardFonts[Index], "WinAnsiEncoding");
            Check(Doc, F ? HPDF_OK : HPDF_FAILD_TO_ALLOC_MEM, "carregar a fonte");
            Fonts[Index] = F;
        }
        return Fonts[Index];
    }
};

class TPdfDoc::TImpl::TCanvas final : public TPdfCanvas {
public:
    explicit TCanvas(TPdfDoc::TImpl& Doc) : FDoc(Doc) { FPath.reserve(64); }

    // A fresh page starts with the PDF's default state; the wanted state carries over.
    void StartPage() {
        FWritten = TGraphicState{};
        FPath.clear();
        FHasPoint = false;
    }
    // A new document: the dropped one took its fonts along; the state starts over.
    void Reset() {
        FWanted = TGraphicState{};
        StartPage();
    }

    void SetFont(const QString& Name, Double Size) override {
        const int Index = FontIndex(Name);
        if (Index < 0) {
            Fail(QStringLiteral("a fonte \"%1\" não está disponível").arg(Name));
        }
        const HPDF_Font F = FDoc.Font(Index);
        FWanted.Font = F;
        FWanted.FontSize = std::isnan(Size) ? 1.0f : static_cast<HPDF_REAL>(std::clamp(Size, 1.0, 1000.0));
    }

    Double TextWidth(const QString& Text) const override {
        if (!FWanted.Font || Text.isEmpty()) {
            return 0;
        }
        EncodeText(Text, FText);
        return BytesWidth();
    }

    void TextRect(const TPdfRect& Rect, const QString& Text, TPdfAlignment Alignment,
                  bool Clipping) override {
        if (Text.isEmpty()) {
            return;
        }
        if (!FWanted.Font) {
            Fail(QStringLiteral("nenhuma fonte foi escolhida para o texto"));
        }
        RequirePage();
        EncodeText(Text, FText);
        const HPDF_REAL Left = Coord(Rect.Left);
        const HPDF_REAL Right = Coord(Rect.Right);
        const HPDF_REAL Top = Coord(Rect.Top);
        const HPDF_REAL Bottom = Coord(Rect.Bottom);
        const HPDF_REAL Size = FWanted.FontSize;
        HPDF_REAL X = Left;
        if (Alignment == TPdfAlignment::paRightJustify) {
            X = Right - static_cast<HPDF_REAL>(BytesWidth());
        } else if (Alignment == TPdfAlignment::paCenter) {
            X = (Left + Right - static_cast<HPDF_REAL>(BytesWidth())) / 2;
        }
        const HPDF_REAL Y = Top - static_cast<HPDF_REAL>(HPDF_Font_GetAscent(FWanted.Font)) * Size / 1000;

        const HPDF_Page P = FDoc.Page;
        WriteFill();
        // The library takes sizes up to 600: larger ones are scaled by the text matrix.
        const HPDF_REAL Scale = Size > HPDF_MAX_FONTSIZE ? Size / HPDF_MAX_FONTSIZE : 1.0f;
        if (Clipping) {
            Verify(HPDF_Page_GSave(P), "recortar o texto");
            HPDF_STATUS St = HPDF_Page_Rectangle(P, Left, Bottom, Right - Left, Top - Bottom);
            St = St == HPDF_OK ? HPDF_Page_Clip(P) : St;
            Verify(St == HPDF_OK ? HPDF_Page_EndPath(P) : St, "recortar o texto");
        }
        // Tf goes into the text object; inside q .. Q it does not outlive the Q.
        const HPDF_Font OuterFont = FWritten.Font;
        const HPDF_REAL OuterSize = FWritten.FontSize;
        Verify(HPDF_Page_BeginText(P), "escrever o texto");
        WriteFont(Size / Scale);
        HPDF_STATUS St = HPDF_Page_SetTextMatrix(P, Scale, 0, 0, Scale, X, Y);
        St = St == HPDF_OK ? HPDF_Page_ShowText(P, FText.c_str()) : St;
        Verify(St == HPDF_OK ? HPDF_Page_EndText(P) : St, "escrever o texto");
        if (Clipping) {
            Verify(HPDF_Page_GRestore(P), "recortar o texto");
            FWritten.Font = OuterFont;
            FWritten.FontSize = OuterSize;
        }
    }

    void SetRGBFillColor(TColor Value) override { FWanted.Fill = ToRgb(Value); }
    void SetRGBStrokeColor(TColor Value) override { FWanted.Stroke = ToRgb(Value); }

    void SetLineWidth(Double Value) override {
        FWanted.LineWidth = std::isnan(Value) ? 0.0f : static_cast<HPDF_REAL>(std::clamp(Value, 0.0, 100.0));
    }

    void SetDash(const std::vector<Double>& Dash, Double Phase) override {
        TDash D;
        bool AnyOn = false;
        for (const Double V : Dash) {
            if (D.Count == D.Pattern.size()) {
                break;
            }
            const Double R = std::isnan(V) ? 0 : std::round(std::clamp(V, 0.0, 100.0));
            AnyOn = AnyOn || R > 0;
            D.Pattern[D.Count++] = static_cast<HPDF_UINT16>(std::max(R, 1.0));
        }
        if (!AnyOn) {
            FWanted.Dash = TDash{};
            return;
        }
        // The library takes one entry or an even number of them: an odd list is repeated (the
        // same pattern) when that fits, else its last entry is dropped.
        if (D.Count > 1 && D.Count % 2 != 0) {
            if (D.Count * 2 <= D.Pattern.size()) {
                for (HPDF_UINT I = 0; I < D.Count; ++I) {
                    D.Pattern[D.Count + I] = D.Pattern[I];
                }
                D.Count *= 2;
            } else {
                --D.Count;
            }
        }
        const Double Ph = std::isnan(Phase) ? 0 : std::round(std::clamp(Phase, 0.0, 10000.0));
        D.Phase = static_cast<HPDF_UINT>(Ph);
        FWanted.Dash = D;
    }

    void MoveTo(Double X, Double Y) override {
        FPath.push_back({TSegment::skMove, Coord(X), Coord(Y), 0, 0});
        FHasPoint = true;
    }
    void LineTo(Double X, Double Y) override {
        if (FHasPoint) {
            FPath.push_back({TSegment::skLine, Coord(X), Coord(Y), 0, 0});
        }
    }
    void Ellipse(Double X, Double Y, Double W, Double H) override {
        const HPDF_REAL X0 = Coord(X), Y0 = Coord(Y), X1 = Coord(X0 + Coord(W)), Y1 = Coord(Y0 + Coord(H));
        const HPDF_REAL Rx = std::abs(X1 - X0) / 2, Ry = std::abs(Y1 - Y0) / 2;
        FPath.push_back({TSegment::skEllipse, (X0 + X1) / 2, (Y0 + Y1) / 2, Rx, Ry});
        FHasPoint = true;
    }
    void Closepath() override {
        if (FHasPoint) {
            FPath.push_back({TSegment::skClose, 0, 0, 0, 0});
        }
    }
    void Fill() override { Paint(HPDF_Page_Fill); }
    void Stroke() override { Paint(HPDF_Page_Stroke); }
    void ClosePathStroke() override { Paint(HPDF_Page_ClosePathStroke); }
    void ClosepathFillStroke() override { Paint(HPDF_Page_ClosePathFillStroke); }
    void NewPath() override {
        FPath.clear();
        FHasPoint = false;
    }

    void DrawXObject(Double X, Double Y, Double W, Double H, const QString& Name) override {
        RequirePage();
        const auto It = FDoc.Images.find(Name);
        if (It == FDoc.Images.end()) {
            Fail(QStringLiteral("a imagem \"%1\" não existe no documento").arg(Name));
        }
        const auto* Image = static_cast<const THaruImage*>(It->second.get());
        Verify(HPDF_Page_DrawImage(FDoc.Page, Image->Image(), Coord(X), Coord(Y), Coord(W), Coord(H)),
               "desenhar a imagem");
    }

private:
    // A canvas kept past NewDoc has no page until the next AddPage.
    void RequirePage() const {
        if (!FDoc.Page) {
            Fail(QStringLiteral("não há página para desenhar"));
        }
    }

    Double BytesWidth() const {
        const HPDF_TextWidth W =
            HPDF_Font_TextWidth(FWanted.Font, reinterpret_cast<const HPDF_BYTE*>(FText.data()),
                                static_cast<HPDF_UINT>(FText.size()));
        if (HPDF_GetError(FDoc.Doc) != HPDF_OK) {
            HPDF_ResetError(FDoc.Doc);
            return 0;
        }
        return static_cast<Double>(W.width) * FWanted.FontSize / 1000;
    }

    // After a failure the page goes back to page description so later calls work.
    void Verify(HPDF_STATUS St, const char* Action) {
        HPDF_STATUS Code = HPDF_OK, Detail = 0;
        if (!TakeError(FDoc.Doc, St, Code, Detail)) {
            return;
        }
        const HPDF_UINT16 Mode = HPDF_Page_GetGMode(FDoc.Page);
        if (Mode == HPDF_GMODE_TEXT_OBJECT) {
            HPDF_Page_EndText(FDoc.Page);
        } else if (Mode == HPDF_GMODE_PATH_OBJECT || Mode == HPDF_GMODE_CLIPPING_PATH) {
            HPDF_Page_EndPath(FDoc.Page);
        }
        while (HPDF_Page_GetGStateDepth(FDoc.Page) > 1 && HPDF_Page_GRestore(FDoc.Page) == HPDF_OK) {
        }
        HPDF_ResetError(FDoc.Doc);
        // What the page holds is no longer known: write the whole state again next time.
        FWritten.Fill = {-1, -1, -1};
        FWritten.Stroke = {-1, -1, -1};
        FWritten.LineWidth = -1;
        FWritten.Dash.Count = 99;
        FWritten.Font = nullptr;
        FPath.clear();
        FHasPoint = false;
        FailHaru(Action, Code, Detail);
    }

    void WriteFill() {
        if (!(FWritten.Fill == FWanted.Fill)) {
            Verify(HPDF_Page_SetRGBFill(FDoc.Page, FWanted.Fill.R, FWanted.Fill.G, FWanted.Fill.B),
                   "definir a cor");
            FWritten.Fill = FWanted.Fill;
        }
    }
    void WriteFont(HPDF_REAL Size) {
        if (FWritten.Font != FWanted.Font || FWritten.FontSize != Size) {
            Verify(HPDF_Page_SetFontAndSize(FDoc.Page, FWanted.Font, Size), "definir a fonte");
            FWritten.Font = FWanted.Font;
            FWritten.FontSize = Size;
        }
    }
    void WriteLineState() {
        if (!(FWritten.Stroke == FWanted.Stroke)) {
            Verify(HPDF_Page_SetRGBStroke(FDoc.Page, FWanted.Stroke.R, FWanted.Stroke.G, FWanted.Stroke.B),
                   "definir a cor");
            FWritten.Stroke = FWanted.Stroke;
        }
        if (FWritten.LineWidth != FWanted.LineWidth) {
            Verify(HPDF_Page_SetLineWidth(FDoc.Page, FWanted.LineWidth), "definir a espessura da linha");
            FWritten.LineWidth = FWanted.LineWidth;
        }
        if (!(FWritten.Dash == FWanted.Dash)) {
            const TDash& D = FWanted.Dash;
            Verify(WriteDash(FDoc.Page, D), "definir o tracejado");
            FWritten.Dash = D;
        }
    }

    // The path built so far written and painted by Op; nothing without a path.
    void Paint(HPDF_STATUS (*Op)(HPDF_Page)) {
        if (FPath.empty()) {
            FHasPoint = false;
            return;
        }
        RequirePage();
        WriteFill();
        WriteLineState();
        const HPDF_Page P = FDoc.Page;
        HPDF_STATUS St = HPDF_OK;
        for (const TSegment& S : FPath) {
            switch (S.Kind) {
                case TSegment::skMove:
                    St = HPDF_Page_MoveTo(P, S.A, S.B);
                    break;
                case TSegment::skLine:
                    St = HPDF_Page_LineTo(P, S.A, S.B);
                    break;
                case TSegment::skEllipse:
                    St = WriteEllipse(P, S);
                    break;
                case TSegment::skClose:
                    St = HPDF_Page_ClosePath(P);
                    break;
            }
            if (St != HPDF_OK) {
                break;
            }
        }
        if (St == HPDF_OK) {
            St = Op(P);
        }
        FPath.clear();
        FHasPoint = false;
        Verify(St, "desenhar o traçado");
    }

    static HPDF_STATUS WriteEllipse(HPDF_Page P, const TSegment& S) {
        if (S.C > 0 && S.D > 0) {
            return HPDF_Page_Ellipse(P, S.A, S.B, S.C, S.D);
        }
        // A flat ellipse is the line across its box.
        const HPDF_STATUS St = HPDF_Page_MoveTo(P, S.A - S.C, S.B - S.D);
        return St != HPDF_OK ? St : HPDF_Page_LineTo(P, S.A + S.C, S.B + S.D);
    }

    TPdfDoc::TImpl& FDoc;
    TGraphicState FWanted;
    TGraphicState FWritten;
    std::vector<TSegment> FPath;
    bool FHasPoint = false;
    mutable std::string FText;
};

// --- TPdfDoc ----------------------------------------------------------------------------------------

TPdfDoc::TPdfDoc() : F(std::make_unique<TImpl>()) {
    F->Doc = HPDF_New(OnHaruError, nullptr);
    if (!F->Doc) {
        Fail(QStringLiteral("falha ao iniciar a biblioteca de PDF"));
    }
    F->Canvas = std::make_unique<TImpl::TCanvas>(*F);
}

TPdfDoc::~TPdfDoc() {
    F->Images.clear();
    HPDF_Free(F->Doc);
}

TPdfCompressionMethod TPdfDoc::CompressionMethod() const {
    return F->Compression;
}

void TPdfDoc::SetCompressionMethod(TPdfCompressionMethod Value) {
    F->Compression = Value;
}

void TPdfDoc::NewDoc() {
    F->Images.clear();
    F->Fonts.fill(nullptr);
    F->Page = nullptr;
    F->Pages = 0;
    F->Started = false;
    F->Canvas->Reset();
    F->SaveBuffer = QByteArray();
    HPDF_ResetError(F->Doc);
    Check(F->Doc, HPDF_NewDoc(F->Doc), "criar o documento");
    Check(
        F->Doc,
        HPDF_SetCompressionMode(
            F->Doc, F->Compression == TPdfCompressionMethod::cmFlateDecode ? HPDF_COMP_ALL : HPDF_COMP_NONE),
        "definir a compressão");
    F->Started = true;
    F->Serial = NextSerial.fetch_add(1);
}

bool TPdfDoc::HasDoc() const {
    return F->Started;
}

Integer TPdfDoc::DefaultPageWidth() const {
    return F->PageWidth;
}

void TPdfDoc::SetDefaultPageWidth(Integer Value) {
    F->PageWidth = std::clamp<Integer>(Value, 3, 14400);
}

Integer TPdfDoc::DefaultPageHeight() const {
    return F->PageHeight;
}

void TPdfDoc::SetDefaultPageHeight(Integer Value) {
    F->PageHeight = std::clamp<Integer>(Value, 3, 14400);
}

void TPdfDoc::AddPage() {
    if (!F->Started) {
        Fail(QStringLiteral("não há documento para receber a página"));
    }
    const HPDF_Page Page = HPDF_AddPage(F->Doc);
    Check(F->Doc, Page ? HPDF_OK : HPDF_INVALID_PAGE, "adicionar a página");
    Check(F->Doc, HPDF_Page_SetWidth(Page, static_cast<HPDF_REAL>(F->PageWidth)),
          "definir a largura da página");
    Check(F->Doc, HPDF_Page_SetHeight(Page, static_cast<HPDF_REAL>(F->PageHeight)),
          "definir a altura da página");
    F->Page = Page;
    ++F->Pages;
    F->Canvas->StartPage();
}

Integer TPdfDoc::PageCount() const {
    return F->Pages;
}

TPdfCanvas* TPdfDoc::Canvas() {
    return F->Page ? F->Canvas.get() : nullptr;
}

TPdfImage* TPdfDoc::GetXObject(const QString& Name) const {
    const auto It = F->Images.find(Name);
    return It == F->Images.end() ? nullptr : It->second.get();
}

void TPdfDoc::AddXObject(const QString& Name, std::unique_ptr<TPdfImage> Image) {
    if (!F->Started) {
        Fail(QStringLiteral("não há documento para receber a imagem"));
    }
    const auto* Haru = dynamic_cast<const THaruImage*>(Image.get());
    if (!Haru || Haru->Serial() != F->Serial) {
        Fail(QStringLiteral("a imagem \"%1\" não foi feita para este documento").arg(Name));
    }
    if (F->Images.count(Name) != 0) {
        Fail(QStringLiteral("já existe uma imagem com o nome \"%1\"").arg(Name));
    }
    F->Images.emplace(Name, std::move(Image));
}

void TPdfDoc::SaveToStream(TStream& Stream) {
    if (!F->Started) {
        Fail(QStringLiteral("não há documento para gravar"));
    }
    Check(F->Doc, HPDF_SaveToStream(F->Doc), "gravar o documento");
    const HPDF_UINT32 Size = HPDF_GetStreamSize(F->Doc);
    Check(F->Doc, HPDF_ResetStream(F->Doc), "ler o documento gravado");
    QByteArray& Buffer = F->SaveBuffer;
    Buffer.resize(static_cast<qsizetype>(Size));
    HPDF_UINT32 Done = 0;
    while (Done < Size) {
        HPDF_UINT32 Count = Size - Done;
        const HPDF_STATUS St =
            HPDF_ReadFromStream(F->Doc, reinterpret_cast<HPDF_BYTE*>(Buffer.data()) + Done, &Count);
        Done += Count;
        if (St == HPDF_STREAM_EOF || Count == 0) {
            HPDF_ResetError(F->Doc);
            break;
        }
        Check(F->Doc, St, "ler o documento gravado");
    }
    HPDF_ResetError(F->Doc);
    if (Done != Size) {
        Fail(QStringLiteral("o documento gravado está incompleto"));
    }
    Stream.WriteBuffer(Buffer.constData(), Size);
}

void* TPdfDoc::Handle() const {
    return F->Doc;
}

Int64 TPdfDoc::Serial() const {
    return F->Started ? F->Serial : 0;
}

// --- Image creators ---------------------------------------------------------------------------------

namespace {

HPDF_Doc DocOf(const TPdfDoc& Doc) {
    if (!Doc.HasDoc()) {
        Fail(QStringLiteral("não há documento para receber a imagem"));
    }
    return static_cast<HPDF_Doc>(Doc.Handle());
}

class TJpegCreator final : public TPdfImageCreator {
public:
    std::unique_ptr<TPdfImage> CreateImage(TPdfDoc& Doc, const TGraphic& Picture) const override {
        const auto* Jpeg = dynamic_cast<const TJPEGImage*>(&Picture);
        if (!Jpeg) {
            Fail(QStringLiteral("a imagem não é JPEG"));
        }
        if (Jpeg->Empty()) {
            Fail(QStringLiteral("a imagem JPEG está vazia"));
        }
        const HPDF_Doc D = DocOf(Doc);
        TMemoryStream Bytes;
        const_cast<TJPEGImage*>(Jpeg)->SaveToStream(Bytes);
        const HPDF_Image Image = HPDF_LoadJpegImageFromMem(D, static_cast<const HPDF_BYTE*>(Bytes.Memory()),
                                                           static_cast<HPDF_UINT>(Bytes.Size()));
        Check(D, Image ? HPDF_OK : HPDF_INVALID_JPEG_DATA, "carregar a imagem JPEG");
        return std::make_unique<THaruImage>(Image, Doc.Serial());
    }
};

class TBitmapCreator final : public TPdfImageCreator {
public:
    std::unique_ptr<TPdfImage> CreateImage(TPdfDoc& Doc, const TGraphic& Picture) const override {
        const auto* Bitmap = dynamic_cast<const TBitmap*>(&Picture);
        if (!Bitmap) {
            Fail(QStringLiteral("a imagem não é um bitmap"));
        }
        if (Bitmap->Empty()) {
            Fail(QStringLiteral("o bitmap está vazio"));
        }
        const HPDF_Doc D = DocOf(Doc);
        const QImage Rgb = Bitmap->ToImage().convertToFormat(QImage::Format_RGB888);
        const int W = Rgb.width();
        const int H = Rgb.height();
        const qsizetype Row = static_cast<qsizetype>(W) * 3;
        QByteArray Pixels(Row * H, Qt::Uninitialized);
        for (int Y = 0; Y < H; ++Y) {
            std::copy_n(Rgb.constScanLine(Y), Row, reinterpret_cast<uchar*>(Pixels.data()) + Row * Y);
        }
        const HPDF_Image Image = HPDF_LoadRawImageFromMem(
            D, reinterpret_cast<const HPDF_BYTE*>(Pixels.constData()), static_cast<HPDF_UINT>(W),
            static_cast<HPDF_UINT>(H), HPDF_CS_DEVICE_RGB, 8);
        Check(D, Image ? HPDF_OK : HPDF_INVALID_IMAGE, "carregar o bitmap");
        return std::make_unique<THaruImage>(Image, Doc.Serial());
    }
};

}  // namespace

const TPdfImageCreator* PdfImageCreator(const QString& Name) {
    static const TJpegCreator Jpeg;
    static const TBitmapCreator Bitmap;
    if (Name == QLatin1String("Pdf-Jpeg")) {
        return &Jpeg;
    }
    if (Name == QLatin1String("Pdf-Bitmap")) {
        return &Bitmap;
    }
    return nullptr;
}
