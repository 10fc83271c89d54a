// Data-model files: the model as a component stream, binary or text.
#include <memory>

#include "platform/classes/ObjectText.h"
#include "query/npqClass/npqFiles.h"
#include "query/npqClass/npqFilter.h"
#include "query/npqClass/npqModel.h"

namespace {

// The classes a data-model stream may create: the model's own and its filter's.
bool AllowedClass(TClass Class) {
    return Class->InheritsFrom(TnpqModel::StaticClass()) || Class == TnpqDataModelTable::StaticClass() ||
           Class == TnpqDataModelField::StaticClass() || Class == TnpqJoin::StaticClass() ||
           Class == TnpqJoinField::StaticClass() || npqFilters::StreamClass(Class);
}

// The root model of a binary stream; the text form is converted first.
std::unique_ptr<TnpqModel> ReadModel(const QByteArray& Data) {
    QByteArray Binary = Data;
    if (!Data.startsWith("TPF0")) {
        TBytesStream Text(Data);
        TBytesStream Converted;
        rtl::ObjectTextToBinary(Text, Converted);
        Binary = Converted.Bytes();
    }
    TReadOptions Options;
    Options.RootClass = TnpqModel::StaticClass();
    Options.AllowClass = AllowedClass;
    TReader Reader(Binary);
    Reader.SetOptions(Options);
    return std::unique_ptr<TnpqModel>(static_cast<TnpqModel*>(Reader.ReadRootComponent()));
}

// ".sdm" for a name without any ".".
QString SdmName(const QString& FileName) {
    return FileName.contains(u'.') ? FileName : FileName + QStringLiteral(".sdm");
}

// StoredConfig is off while the model writes its own streams.
class TConfigOff {
public:
    explicit TConfigOff(TnpqModel& Model) : FModel(Model) { FModel.StoredConfig = false; }
    ~TConfigOff() { FModel.StoredConfig = true; }
    TConfigOff(const TConfigOff&) = delete;
    TConfigOff& operator=(const TConfigOff&) = delete;

private:
    TnpqModel& FModel;
};

}  // namespace

bool TnpqModel::SaveToStream(TStream& _AStream) {
    TConfigOff Off(*this);
    rtl::WriteComponent(_AStream, this);
    return true;
}

bool TnpqModel::SaveToStreamText(TStream& _AStream) {
    TConfigOff Off(*this);
    TMemoryStream Binary;
    rtl::WriteComponent(Binary, this);
    Binary.Seek(0, soBeginning);
    rtl::ObjectBinaryToText(Binary, _AStream);
    return true;
}

bool TnpqModel::SaveToFile(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    TBytesStream Bytes;
    const bool Result = SaveToStream(Bytes);
    if (Result) {
        ReplaceFileContents(SdmName(sFileName), Bytes.Bytes());
    }
    return Result;
}

bool TnpqModel::SaveToFileText(const QString& sFileName) {
    if (npqUtil::IsBlank(sFileName)) {
        return false;
    }
    TBytesStream Bytes;
    const bool Result = SaveToStreamText(Bytes);
    if (Result) {
        ReplaceFileContents(SdmName(sFileName), Bytes.Bytes());
    }
    return Result;
}

// One character per byte, so that LoadFromString gives the same bytes back.
bool TnpqModel::SaveToString(QString& _AString) {
    TBytesStream Binary;
    SaveToStream(Binary);
    _AString = QString::fromLatin1(Binary.Bytes());
    return true;
}

bool TnpqModel::LoadFromString(const QString& _AString) {
    TBytesStream Binary(_AString.toLatin1());
    return LoadFromStream(Binary);
}

bool TnpqModel::LoadFromFile(const QString& sFileName) {
    if (!npqClass::ReportLoadingAllowed() || npqUtil::IsBlank(sFileName)) {
        return false;
    }
    const std::unique_ptr<TFileStream> File = npqFiles::OpenExisting(sFileName);
    return File != nullptr && LoadFromStream(*File);
}

bool TnpqModel::LoadFromStream(TStream& _AStream) {
    try {
        const std::unique_ptr<TnpqModel> Read = ReadModel(npqFiles::ReadAll(_AStream));
        // Copied into a fresh model of this class first: a failing copy leaves this one as it was.
        std::unique_ptr<TnpqModel> Fresh(static_cast<TnpqModel*>(ClassType()->CreateInstance(nullptr)));
        Fresh->Assign(Read.get());
        TakeFilter(*Read);
        SwapCatalogue(*Fresh);
        ReadOnly = false;
        return true;
    } catch (const Exception& E) {
        ShowErrorDialog(E.Message());
    } catch (const std::exception& E) {
        ShowErrorDialog(rtl::ExceptionMessage(E));
    }
    return false;
}

void TnpqModel::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
    inherited::GetChildren(Proc, Root);
    if (FFilter != nullptr && FFilter->HasFilter()) {
        Proc(FFilter);
    }
}

void TnpqModel::TakeFilter(TnpqModel& From) {
    std::unique_ptr<TnpqPowerFilter> Taken(From.FFilter);
    From.RemoveFreeNotification(Taken.get());
    From.FFilter = nullptr;
    if (Taken->Owner() != nullptr) {
        Taken->Owner()->RemoveComponent(Taken.get());
    }
    InsertComponent(Taken.get());
    npqFilters::PutFilter(this, FFilter, Taken.release());
}
