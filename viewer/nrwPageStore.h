#pragma once
// The page store: a generated report kept on disk item by item in four part files of a private
// per-process folder. The first part holds 33-byte page records (record 0 global, record n page n),
// part 2 the 45-byte item records of all pages, part 3 the payloads items point to (texts in
// Windows-1252, BMP files, charts, barcodes), part 4 is the scratch file one payload at a time
// passes through. The preview owns one TnrwPageStore and binds OnAbrir to its display steps.
//
// Writer:  LimparImageList(); BeginTemp("", nrwTempOptional);
//          per page: BeginPage(P); { Save...(payload); SaveItem(I); }...; EndPage(P);
//          SaveGlobalData(G); CloseTemp(); OpenTemp();
// Reader:  ReadPageData(n, P); NumberOfObjects times ReadItem(I) and its payload readers.
//
// Every operation catches its own errors, shows the message once (OnErro, or the error dialog
// of nDialogs::nShowException) and answers False or an empty text. Everything read from the
// parts is checked before use: pages outside 1..fPageCount, item runs outside part 2, payloads
// outside part 3 or over their size cap are refused without reading anything outside a buffer.
#include <QString>
#include <array>
#include <exception>
#include <functional>
#include <memory>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"
#include "viewer/nrwRecords.h"

class TBitmap;
class TStringList;
class TnBarcode;
class TnrwDBChart;

TARNEX_DECLARE_EXCEPTION(EnrwPageStore, Exception)

// A file stream on one part, buffered, created exclusively and never through a symbolic link.
// Writes stay in its buffer until a read or write outside the buffered bytes, Flush or Close;
// Close reports a failed write, the destructor swallows it.
class TmyFileStream : public TStream {
public:
    enum TMode { Create, OpenReadWrite, OpenRead };
    TmyFileStream(const QString& FileName, TMode Mode);
    ~TmyFileStream() override;
    const char* ClassName() const override { return "TmyFileStream"; }

    const QString& FileName() const { return FFileName; }
    Int64 Read(void* Buffer, Int64 Count) override;
    Int64 Write(const void* Buffer, Int64 Count) override;
    Int64 Seek(Int64 Offset, TSeekOrigin Origin) override;
    Int64 Size() override;
    void SetSize(Int64 NewSize) override;
    void Flush();
    void Close();

private:
    void FlushWrites();
    [[noreturn]] void Fail(bool Writing, int Error) const;

    QString FFileName;
    int FHandle = -1;
    Int64 FPosition = 0;
    Int64 FFileSize = 0;  // bytes on disk
    std::unique_ptr<char[]> FData;
    Int64 FDataStart = 0;   // file offset of FData[0]
    Int64 FDataLength = 0;  // valid bytes in FData
    bool FDirty = false;    // FData holds writes not yet on disk
};

inline constexpr int nrwBufferSize = 8192;
using TnrwBuffArray = std::array<char, nrwBufferSize>;

// The open store: its folder, the four part names (12 characters each) and the open parts.
struct TnrwFileNames {
    QString FilePath;  // ends with "/"
    QString PageFileName;
    QString ItemFileName;
    QString BinaryFileName;
    QString TempBmpFilename;
    std::unique_ptr<TmyFileStream> PageFile;
    std::unique_ptr<TnrwBuffArray> Buffer = std::make_unique<TnrwBuffArray>();
    std::unique_ptr<TmyFileStream> StreamItem;
    std::unique_ptr<TmyFileStream> StreamBinary;
    std::unique_ptr<TmyFileStream> StreamBmp;  // only during one copy

    QString Path(const QString& Name) const { return FilePath + Name; }
};
using TnrwFilePtr = TnrwFileNames*;

class TnrwPageStore : public TObject {
public:
    // Largest payloads copied out of part 3; larger ones are refused as damage.
    static constexpr Integer MaxTextLength = 16 * 1024 * 1024;
    static constexpr Integer MaxImageLength = 256 * 1024 * 1024;
    static constexpr Integer MaxGraficoLength = 16 * 1024 * 1024;
    static constexpr Integer MaxBarCodeLength = 1024 * 1024;

    TnrwPageStore();
    ~TnrwPageStore() override;
    TnrwPageStore(const TnrwPageStore&) = delete;
    TnrwPageStore& operator=(const TnrwPageStore&) = delete;
    const char* ClassName() const override { return "TnrwPageStore"; }

    // Folder and names.
    QString GetTempPath(const QString& vTempFolder, TnrwTempMode vTempMode);
    // "~nhz" + FileNumber + three hex digits from fff down + Extension, free in Path; "failed".
    QString GetTempName(const QString& Path, const QString& FileNumber, const QString& Extension);
    bool InitTempFile(const QString& vTempFolder, TnrwTempMode vTempMode);

    // Life cycle.
    bool BeginTemp(const QString& vTempFolder, TnrwTempMode vTempMode);
    bool EndTemp();
    bool OpenTemp();
    bool CloseTemp();

    // Writing.
    bool BeginPage(TnrwPageRecord& vPageData);
    bool EndPage(const TnrwPageRecord& vPageData);
    bool SaveItem(const TnrwItemRecord& ObjectSettings);
    bool SaveString(const QString& StringData, Int64& StringOffset);
    bool SaveImage(TBitmap& ThePicture, Int64& ImageStart, Integer& ImageLength);
    bool SaveGrafico(TnrwDBChart& TheGrafico, Int64& ImageStart, Integer& ImageLength);
    bool SaveBarCode(TnBarcode& TheBarCode, Int64& ImageStart, Integer& ImageLength);
    bool SaveGlobalData(const TnrwPageRecord& vPageData);

    // Reading.
    bool ReadGlobalData(TnrwPageRecord& GlobalAndPage);
    bool ReadPageData(Integer vPageNumber, TnrwPageRecord& GlobalAndPage);
    bool ReadItem(TnrwItemRecord& ObjectSettings);
    QString ReadString(Int64 StringStart, Integer StringLength);
    // Copy a payload into part 4 and answer that file's full path ("" after an error).
    QString ReadImage(Int64 ImageStart, Integer ImageLength);
    QString ReadGrafico(Int64 ImageStart, Integer ImageLength);
    QString ReadBarCode(Int64 ImageStart, Integer ImageLength);
    // The payload read into its component: the bitmap, the store's chart (fDBChart, its series
    // freed first) or the store's barcode (fBarCode). A payload of another class or format is
    // refused before anything is built; the component keeps what it held.
    bool LoadImage(Int64 ImageStart, Integer ImageLength, TBitmap& Picture);
    bool LoadGrafico(Int64 ImageStart, Integer ImageLength);
    bool LoadBarCode(Int64 ImageStart, Integer ImageLength);

    void LimparImageList();

    TnrwFilePtr pTempFile() const { return FTempFile.get(); }
    TnrwDBChart& DBChart() const { return *fDBChart; }
    TnBarcode& BarCode() const { return *fBarCode; }

    // Shows an error (default: nDialogs::nShowException).
    TEvent<void(const std::exception& E)> OnErro;
    // The display steps at the end of a successful OpenTemp (page size, mapping, page 1).
    TNotifyEvent OnAbrir;

    // Record buffers of the readers.
    TnrwPageRecord rPageData;
    TnrwItemRecord rItemData;

    // Filled by OpenTemp from record 0.
    Byte fPaperType = 0;
    Byte fPaperOrientation = 0;
    Single fPaperHeight = 0;
    Single fPaperWidth = 0;
    Integer fPageCount = 0;
    SmallInt fPixelsPerInch = 0;
    bool fPixelsMatch = false;
    Byte fOptions = 0;
    Double fGridX = 0;
    Double fGridY = 0;
    Byte fLayoutTechnologyIsChar = 0;

    bool FPodeExportar = true;
    QString FOldMessage;  // the last item read error shown

private:
    void Show(const std::exception& E);
    void CloseParts(TnrwFileNames& F);
    TnrwFileNames& Store();
    // Carregar(file) after a payload was copied out; its exception shown. False for "".
    bool LoadPayload(const QString& Arquivo, const std::function<void(const QString&)>& Carregar);
    // ImageStart at part 3's end, Escrever(part 4's file), then part 4 appended to part 3 and
    // its length in ImageLength (left alone when a step fails, or when part 4 is over Cap: the
    // reader would refuse it).
    void AppendThroughPart4(Int64& ImageStart, Integer& ImageLength, Integer Cap,
                            const std::function<void(const QString&)>& Escrever);
    // Appends part 4 to part 3 through the buffer; EnrwPageStore, the reader's message, over Cap.
    void CopyBmpToBinary(Integer Cap);
    // Checks a payload's place and size against part 3 and the cap.
    void CheckPayload(Int64 Start, Integer Length, Integer Cap);
    QString CopyPayloadToBmp(Int64 Start, Integer Length, Integer Cap);
    QString FindFreeSuffix(const QString& Path);

    std::unique_ptr<TnrwFileNames> FTempFile;
    std::unique_ptr<TStringList> FImageList;
    std::unique_ptr<TnrwDBChart> fDBChart;
    std::unique_ptr<TnBarcode> fBarCode;
};
