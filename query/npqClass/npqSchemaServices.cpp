// The schema's copy, report services, cursor defaults and catalogue checks.
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <memory>
#include <optional>

#include "core/nUtilDll.h"
#include "platform/os/SharedLibrary.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/Format.h"
#include "query/npqClass/npqSchema.h"

namespace {

// Passes a UTF-8 signature text to the message box. The default bodies further down call it with
// their own signature and then return a neutral value, so reaching one of them shows on screen and
// raises nothing.
void Say(const char* Signature) {
    rtl::ShowMessage(QString::fromUtf8(Signature));
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqRepVar) {}

// ---- Copy ---------------------------------------------------------------------------------------

void TnpqSchema::Assign(TPersistent* Source) {
    auto* From = dynamic_cast<TnpqSchema*>(Source);
    // A source of another class, or null, leaves this schema as it was. The self test matters
    // because the next step clears the tables, which would empty the source before it could be
    // read.
    if (From == nullptr || From == this) {
        return;
    }
    ClearTables();
    ClearJoins();
    // Query tables take their fields from the data model.
    const TClass QueryClass = GetClass(QStringLiteral("TnpqQuery"));
    // If the query class is not registered, GetClass gives null and the fields are copied. They
    // are left out only when the source really is a query.
    const bool CopyFields = QueryClass == nullptr || !From->ClassType()->InheritsFrom(QueryClass);
    for (const TnpqTable* T : From->FTables) {
        // Deleted tables are skipped, so a table's index in the copy can differ from its index in
        // the source. The joins below are carried over by alias and do not depend on it.
        if (T == nullptr || T->IsDeleted) {
            continue;
        }
        // CreateTable returns an index, not the object, so the new table is fetched from FTables.
        // The three names are fixed here and everything else goes through setters.
        TnpqTable* New = FTables[CreateTable(T->DatabaseName(), T->TableName(), T->TableAlias())];
        New->SetTop(T->Top());
        New->SetLeft(T->Left());
        New->SetHeight(T->Height());
        New->SetWidth(T->Width());
        New->SetTableIndex(T->TableIndex());
        New->SetNumFldPK(T->NumFldPK());
        New->SetTableType(T->TableType());
        New->SetReplace(T->Replace());
        New->SetIsRemote(T->IsRemote());
        New->SetInMemory(T->InMemory());
        New->SetCaption(T->GetCaption());
        New->SetIsPersistent(T->GetIsPersistent());
        New->SetIsView(T->GetIsView());
        // This skips only the field loop; the table itself and its properties are already copied.
        if (!CopyFields) {
            continue;
        }
        for (Integer I = 0; I < T->GetFieldCount(); ++I) {
            const TnpqField* F = T->GetFields(I);
            if (F == nullptr || F->IsDeleted) {
                continue;
            }
            TnpqField* G = New->GetFields(New->CreateField(F->FieldName(), F->FieldAlias(), F->DataType(), F->DataSize()));
            G->SetAlignment(F->Alignment());
            G->SetMask(F->Mask());
            G->SetLookup(F->Lookup());
            G->SetIsNullable(F->IsNullable());
            G->SetIsReadOnly(F->IsReadOnly());
            G->SetIsKey(F->IsKey());
            G->SetPosition(F->Position());
            G->SetIsPersistent(F->GetIsPersistent());
            G->SetCaption(F->GetCaption());
            G->SetCtrlType(F->CtrlType());
            G->SetCtrlNames(F->CtrlNames());
            G->SetCtrlValues(F->CtrlValues());
        }
    }
    // A scope guard: the flag goes back to true when the method is left, also when creating a join
    // throws. It sets true outright and does not remember the earlier value.
    struct TRestore {
        bool& Flag;
        ~TRestore() { Flag = true; }
    } Restore{FPodeValidJoinDetail};
    // The flag stays false for the whole join loop, while each join takes its right table detail
    // from the source through StoreRightTableDetail.
    FPodeValidJoinDetail = false;
    for (const TnpqJoin* J : From->FJoins) {
        if (J == nullptr || J->IsDeleted) {
            continue;
        }
        // The tables had to be created first, because a join names both of its sides by table
        // alias.
        TnpqJoin* New = FJoins[AddJoin(J->LeftTableAlias(), J->JoinType(), J->RightTableAlias(), J->Sequence(),
                                       J->ParamForIgnored())];
        New->StoreRightTableDetail(J->RightTableDetail());
        New->SetVirtualJoin(J->VirtualJoin());
        for (Integer I = 0; I < J->FieldCount(); ++I) {
            const TnpqJoinField* Pair = J->Fields(I);
            if (Pair != nullptr && !Pair->IsDeleted) {
                New->AddField(Pair->LeftFieldAlias(), Pair->JoinOper(), Pair->RightFieldAlias());
            }
        }
    }
}

// ---- Report libraries ---------------------------------------------------------------------------

namespace npqClass {

// Turns a library name into a loadable path, or an empty string when the name is refused or not
// found. A bare name is searched in Folders. A name with a folder passes only if that search leads
// to the same file: with Folders holding "/app/plugins", "/app/plugins/rep.so" is accepted while
// "/tmp/rep.so" gives an empty result.
QString LocateReportLibrary(const QString& Name, bool AllowPath, const QStringList& Folders) {
    // The test is on the plain text, so a name such as "rep..old" is refused as well, not just a
    // parent folder step.
    if (Name.trimmed().isEmpty() || Name.contains(QLatin1String(".."))) {
        return {};
    }
    const bool HasFolder = Name.contains(u'/') || Name.contains(u'\\');
    if (!HasFolder) {
        return nUtilDll::LocalizarDllEm(Name, Folders);
    }
    const QFileInfo Given(Name);
    // A backslash is refused even when paths are allowed: on Windows "C:/app/rep.dll" goes on,
    // "C:\app\rep.dll" does not.
    if (!AllowPath || Name.contains(u'\\') || !Given.isAbsolute()) {
        return {};
    }
    // The loader's own choice for the bare name must be this very file.
    const QString Found = nUtilDll::LocalizarDllEm(Given.fileName(), Folders);
    if (Found.isEmpty()) {
        return {};
    }
    // canonicalFilePath resolves links and is empty for a file that does not exist. Without the
    // empty test two missing files would compare as equal. The path returned is the one found in
    // the folders, not the one given.
    const QString GivenReal = Given.canonicalFilePath();
    return !GivenReal.isEmpty() && GivenReal == QFileInfo(Found).canonicalFilePath() ? Found : QString();
}

// A null model falls back to the plug-in folders, so callers without a schema can still resolve
// names.
QString LocateReportLibrary(const QString& Name, bool AllowPath, const TnpqSchema* Model) {
    return LocateReportLibrary(Name, AllowPath, Model != nullptr ? Model->ReportLibraryFolders() : nUtilDll::PastasPlugins());
}

}  // namespace npqClass

// The object goes before its library, since its destructor and virtual methods are code inside
// that library. Both pointers are reset, so a second call does nothing and RepVar can load afresh.
void TnpqSchema::FreeRepVar() {
    delete FRepVar;
    FRepVar = nullptr;
    if (FRepVarLibrary != nullptr) {
        FRepVarLibrary->unload();
        delete FRepVarLibrary;
        FRepVarLibrary = nullptr;
    }
}

// Loads the variable provider on first use and keeps it until FreeRepVar. Each failure returns
// null without being remembered, so the next call tries again. While an instance is held, the DLL
// name is not looked at.
TnpqRepVar* TnpqSchema::RepVar() {
    if (FRepVar != nullptr) {
        return FRepVar;
    }
    if (FRepVarDllName.isEmpty()) {
        return nullptr;
    }
    // Paths are not allowed here: the name must be a bare one found in the plug-in folders.
    const QString Path = npqClass::LocateReportLibrary(FRepVarDllName, false, nUtilDll::PastasPlugins());
    if (Path.isEmpty()) {
        return nullptr;
    }
    // The smart pointer frees the QLibrary object on an early return, but destroying a QLibrary
    // does not unload it. That is why the class check below calls unload itself.
    auto Library = std::make_unique<QLibrary>(Path);
    if (!Library->load()) {
        return nullptr;
    }
    using TClassDll = TClass (*)();
    auto ClassDll = reinterpret_cast<TClassDll>(Library->resolve("ClassDll"));
    // A missing export ends as a null class, so a single test covers both a library without
    // ClassDll and one that returns nothing.
    TClass Class = ClassDll != nullptr ? ClassDll() : nullptr;
    // The inheritance test is what makes the static_cast below valid, and an abstract class could
    // not be instantiated.
    if (Class == nullptr || !Class->InheritsFrom(TnpqRepVar::StaticClass()) || Class->IsAbstract()) {
        Library->unload();
        return nullptr;
    }
    FRepVar = static_cast<TnpqRepVar*>(Class->CreateInstance(this));
    // The library must stay loaded as long as the instance lives, so ownership moves to the member
    // that FreeRepVar unloads and deletes.
    FRepVarLibrary = Library.release();
    return FRepVar;
}

Integer TnpqSchema::VariableIndex(const QString& _ATabFldName) {
    TnpqRepVar* Vars = RepVar();
    // Without a provider the answer is -1, not an error.
    return Vars != nullptr ? Vars->VariableIndex(_ATabFldName) : -1;
}

QString TnpqSchema::VariableText(Integer _AIndex, bool _ALast, const QStringList& _AParams) {
    TnpqRepVar* Vars = RepVar();
    // Without a provider this fixed text is returned in place of a value, so the caller gets
    // visible text and not an empty string.
    return Vars != nullptr ? Vars->VariableText(_AIndex, _ALast, _AParams) : QStringLiteral("RepVar = nil");
}

void TnpqSchema::VariableLoadAll(TStrings* _AList) {
    // The list is left untouched when no provider can be loaded.
    if (TnpqRepVar* Vars = RepVar()) {
        Vars->VariableLoadAll(_AList);
    }
}

QStringList TnpqSchema::ReportLibraryFolders() const {
    return nUtilDll::PastasPlugins();
}

// Runs the Imprimir export of a report library. Errors raised during the call are only noted
// inside the block that holds the library, and are thrown again after that block has released it.
void TnpqSchema::DLLExecute(const TnpqReportCodeSource* _ARep, const QString& _ADll) {
    // Unlike RepVar, a full path is accepted here, under the conditions LocateReportLibrary sets.
    const QString Path = npqClass::LocateReportLibrary(_ADll, true, ReportLibraryFolders());
    if (Path.isEmpty()) {
        throw Exception(QStringLiteral("Dll not found: ") + _ADll);
    }
    // What the library raises may point into the library itself (literal texts): only a deep
    // copy of its message outlives the unloading.
    std::optional<QString> Failure;
    bool Aborted = false;
    {
        rtl::TSharedLibrary Library;
        if (!Library.Load(Path)) {
            // This throw and the next one happen before the library's own function has run, so
            // their texts belong to this module and need no deep copy.
            throw Exception(QStringLiteral("Dll not found: ") + _ADll);
        }
        auto Imprimir = reinterpret_cast<TnrwImprimirProc>(Library.Resolve("Imprimir"));
        if (Imprimir == nullptr) {
            throw Exception(QStringLiteral("Method \"Imprimir\" not found or not exported."));
        }
        // Copying a QString normally shares its buffer. Building it from pointer and length
        // allocates a new buffer that no longer refers to the library's memory.
        const auto Copy = [](const QString& Text) { return QString(Text.constData(), Text.size()); };
        try {
            std::int32_t Status = nrwOk;
            {
                // The guard covers just the foreign call. Its block ends before the status is
                // examined and before the error text is fetched.
                rtl::TForeignCall Guard(Library);
                Status = Imprimir(_ARep != nullptr ? _ARep->ReportCodeHandle() : 0,
                                  _ARep != nullptr ? _ARep->ReportCodeApi() : nullptr);
            }
            // A cancel reported by status is turned into EAbort and caught just below, so it takes
            // the same path as an EAbort thrown during the call.
            if (Status == nrwAbortado) {
                throw EAbort(QString());
            }
            if (Status != nrwOk) {
                // The report's own error text wins. When it is empty the message is built from
                // name and status, so "rep.dll" failing with 7 reads "A biblioteca rep.dll falhou
                // (código 7)".
                const QString Given = _ARep != nullptr ? _ARep->TakeReportCodeError() : QString();
                Failure = !Given.isEmpty() ? Given
                                           : QStringLiteral("A biblioteca %1 falhou (código %2)").arg(_ADll).arg(Status);
            }
        } catch (const EAbort&) {
            Aborted = true;
        } catch (const Exception& E) {
            Failure = Copy(E.Message());
        } catch (const std::exception& E) {
            Failure = QString::fromLocal8Bit(E.what());
        } catch (...) {
            Failure = QStringLiteral("Erro desconhecido na biblioteca ") + _ADll;
        }
    }
    // At most one of Aborted and Failure is set. When neither is, the report ran to its end and
    // the method returns normally.
    if (Aborted) {
        throw EAbort(QString());
    }
    if (Failure) {
        throw Exception(*Failure);
    }
}

QString TnpqSchema::FormatFloat(const QString& Format, double Value) const {
    return rtl::FormatFloat(Format, Value);
}

QString TnpqSchema::GetExternalVar(const QString& /*_AName*/) {
    Say("function TnpqSchema.GetExternalVar(_AName: String): String;");
    return {};
}

void TnpqSchema::LoadScapes(TObject* /*_AScapesList*/) {
    Say("procedure TnpqSchema.LoadScapes(_AScapesList: TObject);");
}

void TnpqSchema::SaveScapes(TObject* /*_AScapesList*/) {
    Say("procedure TnpqSchema.SaveScapes(_AScapesList: TObject);");
}

// ---- Catalogue checks ---------------------------------------------------------------------------

bool TnpqSchema::CheckCosult(QString& /*_AConsult*/, bool /*_ALookup*/) {
    // Accepts the text unchanged and without a message, unlike the checks below that show their
    // signature and answer false.
    return true;
}

bool TnpqSchema::CheckDicionario(QString& /*_ADicionario*/, bool /*_ALookup*/) {
    return true;
}

bool TnpqSchema::CheckDataModel(QString& /*_ADataModel*/, bool /*_ALookup*/) {
    // The text passed by reference is not changed, and false tells the caller that the check did
    // not succeed.
    Say("function TnpqSchema.CheckDataModel(var _ADataModel: string; _ALookup: Boolean): Boolean;");
    return false;
}

bool TnpqSchema::CheckDataBase(QString& /*_ADataBase*/, bool /*_ALookup*/) {
    Say("function TnpqSchema.CheckDataBase(var _ADataBase: string; _ALookup: Boolean): Boolean;");
    return false;
}

bool TnpqSchema::CheckFilter(QString& /*_AFilter*/, bool /*_ALookup*/) {
    Say("function TnpqSchema.CheckFilter(var _AFilter: string; _ALookup: Boolean): Boolean;");
    return false;
}

bool TnpqSchema::CheckReport(QString& /*_AReport*/, bool /*_ALookup*/) {
    Say("function TnpqSchema.CheckReport(var _AReport: string; _ALookup: Boolean): Boolean;");
    return false;
}

void TnpqSchema::ExecLinkedConsult(TObject* /*Sender*/) {
    Say("procedure TnpqSchema.ExecLinkedConsult(Sender: TObject);");
}

// ---- Cursor defaults ----------------------------------------------------------------------------

bool TnpqSchema::GetTabActive() {
    Say("function TnpqSchema.GetTabActive: Boolean;");
    return false;
}

void TnpqSchema::SetTabActive(bool /*Value*/) {
    Say("procedure TnpqSchema.SetTabActive(const Value: Boolean);");
}

void TnpqSchema::TabOpen() {
    Say("procedure TnpqSchema.TabOpen;");
}

void TnpqSchema::TabClose() {
    Say("procedure TnpqSchema.TabClose;");
}

Integer TnpqSchema::TabFieldCount(Integer /*_ATable*/) {
    Say("function TnpqSchema.TabFieldCount(_ATable: Integer): Integer;");
    // With -1 a loop counting from 0 up to the result does not run, and the value still differs
    // from a table with zero fields.
    return -1;
}

bool TnpqSchema::TabEof() {
    Say("function TnpqSchema.TabEof: boolean;");
    // True at both ends makes the default cursor look empty, so a loop that runs until TabEof
    // stops before its first step.
    return true;
}

bool TnpqSchema::TabBof() {
    Say("function TnpqSchema.TabBof: boolean;");
    return true;
}

void TnpqSchema::TabPrior() {
    Say("procedure TnpqSchema.TabPrior;");
}

void TnpqSchema::TabNext() {
    Say("procedure TnpqSchema.TabNext;");
}

Integer TnpqSchema::TabRecordCount() {
    Say("function TnpqSchema.TabRecordCount: Integer;");
    return -1;
}

void TnpqSchema::TabLast() {
    Say("procedure TnpqSchema.TabLast;");
}

void TnpqSchema::TabFirst() {
    Say("procedure TnpqSchema.TabFirst;");
}

void TnpqSchema::TabFirstAll() {
    Say("procedure TnpqSchema.TabFirstAll;");
}

void TnpqSchema::TabRefresh() {
    Say("procedure TnpqSchema.TabRefresh;");
}

QString TnpqSchema::TabFieldName(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabFieldName(_ATab, _AFld: Integer): string;");
    return {};
}

QString TnpqSchema::TabAsString(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabAsString(_ATab, _AFld: Integer): string;");
    return {};
}

TFieldType TnpqSchema::TabDataType(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabDataType(_ATab, _AFld: Integer): TFieldType;");
    return TabNoFieldType;
}

QString TnpqSchema::TabDisplayText(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabDisplayText(_ATab, _AFld: Integer): string;");
    return {};
}

TPicture* TnpqSchema::TabImage(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabImage(_ATab, _AFld: Integer): TPicture;");
    return nullptr;
}

bool TnpqSchema::TabIsNull(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabIsNull(_ATab, _AFld: Integer): boolean;");
    // Null for each cell agrees with the empty texts and zeros that the value readers here return.
    return true;
}

Integer TnpqSchema::TabAsInteger(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabAsInteger(_ATab, _AFld: Integer): Integer;");
    return 0;
}

Int64 TnpqSchema::TabAsInt64(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabAsInt64(_ATab, _AFld: Integer): Int64;");
    return 0;
}

double TnpqSchema::TabAsFloat(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabAsFloat(_ATab, _AFld: Integer): Double;");
    return 0.0;
}

TDateTime TnpqSchema::TabAsDateTime(Integer /*_ATab*/, Integer /*_AFld*/) {
    Say("function TnpqSchema.TabAsDateTime(_ATab, _AFld: Integer): TDateTime;");
    return TDateTime();
}

void TnpqSchema::TabFieldIndex(const QString& /*_ATabFldName*/, SmallInt& _ATab, SmallInt& _AFld) {
    // Both outputs are set before the message is shown, so the caller never reads them
    // uninitialised; -1 stands for not found.
    _ATab = -1;
    _AFld = -1;
    Say("procedure TnpqSchema.TabFieldIndex(_ATabFldName: string; var _ATab, _AFld: SmallInt);");
}

QString TnpqSchema::TabFldFormatText(Integer /*_ATab*/, Integer /*_AFld*/, const QString& /*_AValue*/) {
    Say("function TnpqSchema.TabFldFormatText(_ATab, _AFld: Integer; _AValue: string): string;");
    return {};
}
