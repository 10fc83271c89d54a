/*
 * Keeps the settings and catalogue operations from which queries are built, and registers them as
 * published properties for component streams. Choosing a database kind copies one row of a
 * constant dialect table into the public settings, which may then be changed one by one. The model
 * holds a filter and puts an empty one in its place when the current one is destroyed elsewhere.
 * Questions about report types, activities and external variables go to host events, with a fixed
 * answer where no handler is assigned. The explorer and table-listing operations raise an abstract
 * error here, so AutoLoad needs a derived class that overrides GetTableNames and AddTable.
 */
#include "query/npqClass/npqModel.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include "core/nUtil/Datas.h"
#include "core/nUtil/Textos.h"
#include "core/nUtilArquivo/Caminhos.h"
#include "core/nUtilHelp.h"
#include "data/datasets/nClientDataSet_U/FieldDefinicao.h"
#include "platform/classes/TypeInfo.h"
#include "platform/db/Fields.h"
#include "platform/os/Process.h"
#include "platform/os/UserInteraction.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/StrUtils.h"
#include "query/npqClass/npqFilter.h"
#include "ui/nInputDlg_U.h"

namespace {

// The comma expression runs the registration during static initialisation; the constant exists
// only to carry that side effect.
[[maybe_unused]] const bool ModelRegistered = (RegisterClasses({TnpqModel::StaticClass()}), true);

// Being noreturn lets the stubs with a result type end in this call without a return statement.
[[noreturn]] void Abstract() {
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

// "libs" becomes "libs/", "libs/" stays as it is, and an empty text becomes "/".
QString WithDelimiter(const QString& Folder) {
    return Folder.endsWith(u'/') ? Folder : Folder + u'/';
}

// Rows are filled by position, so a new or moved member means changing every row of the table.
// Texts are plain char pointers to keep the table constexpr; ApplyDialect turns them into QString.
struct TDialect {
    bool AliasAs;
    bool AliasByTable;
    TnpqQuoteType BooleanQuote;
    TnpqQuoteType NameQuote;
    TnpqQuoteType StringQuote;
    const char* DateFormat;  // nullptr: the locale's mask
    const char* DateQuote;
    bool GroupBySelect;
    TnpqJoinMethod JoinMethod;
    bool OrderByAlias;
};

// The quotes inside the mask keep the slashes literal. A bare "/" in a Delphi style date mask
// stands for the locale's date separator, so the SQL text would change with the user's settings.
constexpr const char* MonthFirst = "mm\"/\"dd\"/\"yyyy";
constexpr TnpqQuoteType N = npqQuoteNone;
constexpr TnpqQuoteType S = npqQuoteSingle;
constexpr TnpqQuoteType D = npqQuoteDouble;
constexpr TnpqQuoteType B = npqQuoteBracket;

// One row per database kind, in the order of TnpqDatabase.
constexpr TDialect Dialects[] = {
    {true, true, D, D, D, MonthFirst, "\"", false, npqJoinFrom, true},                     // Unknown
    {true, false, N, B, D, nullptr, "#", true, npqJoinFrom, false},                        // Access
    {false, false, N, D, S, "yyyy-mm-dd", "'", false, npqJoinWhere, false},                // Advantage
    {false, false, N, D, D, nullptr, "\"", false, npqJoinFrom, false},                     // Anywhere
    {false, false, N, D, D, nullptr, "\"", true, npqJoinWhere, false},                     // Btrieve
    {false, false, N, D, D, nullptr, "'", false, npqJoinFrom, true},                       // DB2
    {true, true, D, D, D, MonthFirst, "\"", false, npqJoinFrom, true},                     // Dbase
    {false, false, D, D, D, MonthFirst, "\"", true, npqJoinFrom, true},                    // DBISAM
    {false, false, N, D, D, nullptr, "\"", false, npqJoinMixed, false},                    // Informix
    {false, false, N, D, D, nullptr, "\"", false, npqJoinFrom, false},                     // InterBase
    {true, false, N, B, S, nullptr, "'", true, npqJoinFrom, false},                        // MSSQL
    {true, true, D, D, D, MonthFirst, "\"", false, npqJoinFrom, true},                     // Paradox
    {false, false, N, D, D, "dd-mmm-yyyy", "TO_DATE(';', 'dd-mon-yyyy')", false, npqJoinWhere, false},  // Oracle
    {true, false, N, N, D, nullptr, "\"", true, npqJoinFrom, false},                       // Sybase
    {false, false, N, D, S, "\"{d '\"YYYY-MM-DD\"'}\"", "", true, npqJoinFrom, false},     // XData
    {false, false, N, D, S, "\"'\"YYYY-MM-DD\"'\"", "", true, npqJoinFrom, false},         // DBX
};
// Catches a row added or dropped without its enumerator, as long as npqDBX stays the last one. It
// cannot catch two rows in the wrong order, because ApplyDialect uses the enum value directly as
// the index.
static_assert(std::size(Dialects) == npqDBX + 1);

// The short date order of the locale as a mask: day first, year first, else month first.
QString LocaleDateMask() {
    // Read at each call, but the result is stored in DateFormat, so a later change of the locale
    // settings shows only after the next ApplyDialect. With "/" and order 1 the mask is
    // dd/mm/yyyy.
    const QString Sep(rtl::FormatSettings().DateSeparator);
    switch (npqUtil::GetDateOrder()) {
        case 1:
            return QStringLiteral("dd") + Sep + QStringLiteral("mm") + Sep + QStringLiteral("yyyy");
        case 2:
            return QStringLiteral("yyyy") + Sep + QStringLiteral("mm") + Sep + QStringLiteral("dd");
        default:
            return QStringLiteral("mm") + Sep + QStringLiteral("dd") + Sep + QStringLiteral("yyyy");
    }
}

// Export types that only the connected model's own writers could take.
bool RefusedExportType(TnpqExportType Type) {
    // A type not listed here is accepted, so a new enumerator passes ExportQuery until it is added
    // to the cases.
    switch (Type) {
        case npqExportUnknown:
        case npqExportComma:
        case npqExportExcel:
        case npqExportDIF:
        case npqExportHTML:
        case npqExportRichText:
        case npqExportN:
        case npqExportSYLK:
        case npqExportTab:
        case npqExportText:
        case npqExportWord:
            return true;
        default:
            return false;
    }
}

// A property the class does not publish reads as empty text, so ConfigFields can treat "absent"
// and "blank" alike.
QString PublishedText(const TObject* Value, const char* Name) {
    const TPropInfo* Prop = rtl::GetPropInfo(Value, QString::fromLatin1(Name));
    return Prop != nullptr ? rtl::GetPropValue(Value, Prop).toString() : QString();
}

// The static inside the function is built on first use, so code running during the static
// initialisation of another unit still finds a constructed flag.
npqClass::TnpqReportLoadingFlag& LoadingFlag() {
    static npqClass::TnpqReportLoadingFlag Flag;
    return Flag;
}

}  // namespace

TARNEX_IMPLEMENT_CLASS(TnpqModel) {
    // The stored test is asked of the object being written, so setting StoredConfig to false
    // leaves out all properties tied to it at once. DatabaseType, DefaultFolder and ExternalVar
    // are not tied to it.
    const auto Config = &TnpqModel::IsConfigStored;
    P.Object("Display", &TnpqModel::Display, &TnpqModel::SetDisplay);
    P.Boolean("AutoJoin", &TnpqModel::AutoJoin).Stored(Config);
    P.Boolean("AliasAs", &TnpqModel::AliasAs).Stored(Config);
    P.Boolean("AliasByTable", &TnpqModel::AliasByTable).Stored(Config);
    P.Enum("BooleanQuote", &TnpqModel::BooleanQuote).Stored(Config);
    // Reading goes through the setter, and dialect properties such as AliasAs may have been read
    // before this one. That is why SetDatabaseType must not apply the defaults while loading.
    P.Enum("DatabaseType", &TnpqModel::DatabaseType, &TnpqModel::SetDatabaseType);
    P.String("DateFormat", &TnpqModel::DateFormat).Stored(Config);
    P.String("DateQuote", &TnpqModel::DateQuote).Stored(Config);
    P.String("DefaultFolder", &TnpqModel::DefaultFolder);
    P.String("ModelName", &TnpqModel::ModelName).Stored(Config);
    P.Enum("NameQuote", &TnpqModel::NameQuote).Stored(Config);
    P.Enum("StringQuote", &TnpqModel::StringQuote).Stored(Config);
    P.Boolean("GroupBySelect", &TnpqModel::GroupBySelect).Stored(Config);
    P.Enum("JoinMethod", &TnpqModel::JoinMethod).Stored(Config);
    P.Boolean("OrderByAlias", &TnpqModel::OrderByAlias).Stored(Config);
    P.Boolean("VerifyNames", &TnpqModel::VerifyNames).Stored(Config);
    P.Strings("ExternalVar", &TnpqModel::ExternalVar, &TnpqModel::SetExternalVar);
    P.Event("OnGetExternalVar", &TnpqModel::OnGetExternalVar);
    P.Event("OnGetDicionario", &TnpqModel::OnGetDicionario);
    P.Event("OnGetTipoRelatorio", &TnpqModel::OnGetTipoRelatorio);
    P.Event("OnGetAtividade", &TnpqModel::OnGetAtividade);
    P.Event("OnAfertPrint", &TnpqModel::OnAfertPrint);
}

TnpqModel::TnpqModel(TComponent* AOwner)
    : TnpqSchema(AOwner),
      FDisplay(std::make_unique<TnpqDisplay>()),
      FAbout(std::make_unique<TnpqAbout>()),
      FExternalVar(std::make_unique<TStringList>()),
      FDirBaseDLL(std::make_unique<TStringList>()) {
    // Replaces the initial values given in the class: AliasAs, for example, starts as false there
    // but is true in the Unknown row, so a new model has it true.
    ApplyDialect(npqUnknown);
    NewFilter();
}

// The filter is a raw pointer, so it is released by hand, while the unique_ptr members and the
// base class are still whole.
TnpqModel::~TnpqModel() {
    npqNames::FreeSlot(this, FFilter);
}

// Passing null asks for a fresh empty filter, so SetFilter(nullptr) has the same effect as this
// method.
void TnpqModel::NewFilter() {
    npqFilters::PutFilter(this, FFilter, nullptr);
}

void TnpqModel::SetFilter(TnpqPowerFilter* Value) {
    npqFilters::PutFilter(this, FFilter, Value);
}

void TnpqModel::LoadFilter(TComponent* cFilter) {
    npqFilters::LoadFilter(this, FFilter, cFilter);
}

void TnpqModel::Notification(TComponent* AComponent, TOperation Operation) {
    // Worked out before the slot is cleared, since the comparison would fail afterwards. The slot
    // is emptied before the inherited call so that nothing reached from there sees the dying
    // filter, and the replacement is made only after that call.
    const bool FilterGone = Operation == opRemove && AComponent == FFilter;
    if (FilterGone) {
        FFilter = nullptr;
    }
    inherited::Notification(AComponent, Operation);
    if (FilterGone) {
        NewFilter();
    }
}

// ---- Settings -----------------------------------------------------------------------------------

void TnpqModel::SetDatabaseType(TnpqDatabase Value) {
    // Outside loading, setting the kind discards dialect values changed by hand, even when the
    // kind is the same as before. Code that wants its own DateFormat or quotes must set them after
    // the kind.
    if (!ComponentState().Contains(csLoading)) {
        ApplyDialect(Value);
    }
    // Needed for the loading case; otherwise ApplyDialect has already stored the kind.
    FDatabaseType = Value;
}

void TnpqModel::ApplyDialect(TnpqDatabase Value) {
    // A value outside the table takes the Unknown row, yet FDatabaseType keeps the value as given.
    // With 16 rows, a kind of 99 read from elsewhere uses row 0 while DatabaseType() still answers
    // 99.
    const Integer Kind = Value >= npqUnknown && Value <= npqDBX ? Value : npqUnknown;
    const TDialect& Row = Dialects[Kind];
    AliasAs = Row.AliasAs;
    AliasByTable = Row.AliasByTable;
    BooleanQuote = Row.BooleanQuote;
    NameQuote = Row.NameQuote;
    StringQuote = Row.StringQuote;
    // For npqMSSQL the row has no mask, so the locale's order is used; for npqAdvantage it is
    // always yyyy-mm-dd.
    DateFormat = Row.DateFormat != nullptr ? QString::fromLatin1(Row.DateFormat) : LocaleDateMask();
    DateQuote = QString::fromLatin1(Row.DateQuote);
    GroupBySelect = Row.GroupBySelect;
    JoinMethod = Row.JoinMethod;
    OrderByAlias = Row.OrderByAlias;
    // Not part of the table: every kind switches name checking back on.
    VerifyNames = true;
    FDatabaseType = Value;
}

void TnpqModel::SetDirBaseDLL(const TStrings* Value) {
    // The list is copied first and then rewritten in place, so the caller's list is untouched.
    // Folders added directly through DirBaseDLL() do not pass here and get no delimiter.
    FDirBaseDLL->Assign(*Value);
    for (Integer I = 0; I < FDirBaseDLL->Count(); ++I) {
        FDirBaseDLL->Put(I, WithDelimiter(FDirBaseDLL->Strings(I)));
    }
}

void TnpqModel::SetDirBaseFontes(const QString& Value) {
    FDirBaseFontes = WithDelimiter(Value);
}

// ---- Catalogue ----------------------------------------------------------------------------------

Integer TnpqModel::CreateTable(const QString& sDatabaseName, const QString& sTableName, const QString& sTableAlias) {
    QString Alias = sTableAlias;
    if (!Alias.isEmpty()) {
        // Stands outside the try block, so a taken alias is reported to the caller even when
        // ShowError is false.
        CheckAliasFree(Alias);
    } else {
        Alias = npqClass::UniqueTableAlias(*this, sTableName);
    }
    // The unique_ptr owns the table until release(), so a setter that throws leaves no table
    // behind.
    auto Table = std::make_unique<TnpqDataModelTable>();
    try {
        // Filled before it joins the model, which then files it once.
        Table->SetTableAlias(Alias);
        Table->SetTableName(sTableName);
        Table->SetDatabaseName(sDatabaseName);
        // The qualified name is required: the AddTable declared in this class takes two texts and
        // hides the schema's one, which takes a table.
        return TnpqSchema::AddTable(Table.release());
    } catch (const Exception& E) {
        if (ShowError) {
            throw EnpqError(E.Message());
        }
        return -1;
    }
}

bool TnpqModel::RenameField(Integer iTableIndex, Integer iFieldIndex, const QString& sFieldRename) {
    TnpqTable* Table = GetTables(iTableIndex);
    if (Table == nullptr) {
        return false;
    }
    TnpqField* Field = Table->GetFields(iFieldIndex);
    if (Field == nullptr) {
        return false;
    }
    const QString Old = Field->FieldAlias();
    // An identical text counts as success without touching the joins.
    if (Old == sFieldRename) {
        return true;
    }
    // The strings differ here, but Same may still hold them equal. The duplicate lookup is then
    // skipped, because it could find this very field and refuse the rename.
    if (!npqNames::Same(Old, sFieldRename)) {
        Integer Existing = -1;
        {
            // The inner block ends the hold on the table's ShowError before the throw below. Not
            // finding the alias is the hoped-for result here, so it must not be reported as an
            // error.
            TnpqQuietLookup Quiet(Table->ShowError);
            Existing = Table->GetFieldAliasIndex(sFieldRename);
        }
        if (Existing >= 0) {
            throw EnpqError(QStringLiteral("Erro: Apelido de Campo [%1] já existe").arg(sFieldRename));
        }
    }
    Field->SetFieldAlias(sFieldRename);
    // Read back from the field rather than taken from the argument, so the joins receive exactly
    // the alias the field now holds.
    const QString New = Field->FieldAlias();
    const QString& TableAlias = Table->TableAlias();
    for (Integer J = 0; J < JoinCount(); ++J) {
        TnpqJoin* Join = GetJoins(J);
        if (Join == nullptr || Join->IsDeleted) {
            continue;
        }
        // One flag picks the side to compare: if the left table matches, only left field aliases
        // are examined, otherwise only right ones.
        const bool Left = npqNames::Same(Join->LeftTableAlias(), TableAlias);
        if (!Left && !npqNames::Same(Join->RightTableAlias(), TableAlias)) {
            continue;
        }
        for (Integer P = 0; P < Join->FieldCount(); ++P) {
            TnpqJoinField* Pair = Join->Fields(P);
            if (Pair == nullptr || Pair->IsDeleted) {
                continue;
            }
            if (Left && npqNames::Same(Pair->LeftFieldAlias(), Old)) {
                Pair->SetLeftFieldAlias(New);
                // Leaves the loop over pairs only; the remaining joins are still searched.
                break;
            }
            if (!Left && npqNames::Same(Pair->RightFieldAlias(), Old)) {
                Pair->SetRightFieldAlias(New);
                break;
            }
        }
    }
    return true;
}

void TnpqModel::AutoLoad(const QString& sDatabaseName, bool bSystemTables, const TStrings* cExcludeList) {
    try {
        TStringList Names;
        // The empty pattern and the true for Extensions ask for unfiltered names with their
        // extensions, which go unchanged into the exclusion test and AddTable.
        GetTableNames(sDatabaseName, QString(), true, bSystemTables, &Names);
        for (Integer I = 0; I < Names.Count(); ++I) {
            if (cExcludeList == nullptr || cExcludeList->IndexOf(Names.Strings(I)) < 0) {
                // The index returned is ignored, so a -1 does not stop the loop. Tables added
                // before an exception stay in the model.
                AddTable(sDatabaseName, Names.Strings(I));
            }
        }
    } catch (const EnpqError&) {
        // Must come before the general handler, which would otherwise wrap the error in a new one.
        throw;
    } catch (const Exception& E) {
        throw EnpqError(E.Message());
    }
}

void TnpqModel::Assign(TPersistent* Source) {
    inherited::Assign(Source);
    // Dialect, external variables and library folders are not copied by this code; a caller who
    // needs them must carry them over.
    if (const auto* Model = dynamic_cast<const TnpqModel*>(Source)) {
        ReadOnly = Model->ReadOnly;
    }
}

QString TnpqModel::GetExternalVar(const QString& _AName) {
    // The stored value is the handler's starting point. If "UF" holds "SP" and the handler answers
    // "RJ" without setting Store, this call returns "RJ" and the next one starts from "SP" again.
    // With no handler the stored value is the answer.
    QString Value = FExternalVar->Values(_AName);
    if (OnGetExternalVar) {
        bool Store = false;
        OnGetExternalVar(this, _AName, Value, Store);
        if (Store) {
            FExternalVar->SetValue(_AName, Value);
        }
    }
    return Value;
}

TField* TnpqModel::DoGetDicionario(TObject* _AParam) {
    return OnGetDicionario ? OnGetDicionario(this, _AParam) : nullptr;
}

QString TnpqModel::PegarDirCompleto(const QString& _ADllName) const {
    if (!_ADllName.isEmpty()) {
        for (Integer I = 0; I < FDirBaseDLL->Count(); ++I) {
            const QString Candidate = nUtilArquivo::NomeArquivoCompleto(FDirBaseDLL->Strings(I), _ADllName);
            if (QFileInfo(Candidate).isFile()) {
                return Candidate;
            }
        }
    }
    // Reached when no folder holds the file, so a non-empty answer does not prove that the file
    // exists.
    if (FDirBaseDLL->Count() > 0) {
        const QString First = FDirBaseDLL->Strings(0);
        return _ADllName.isEmpty() ? First : nUtilArquivo::NomeArquivoCompleto(First, _ADllName);
    }
    return {};
}

QStringList TnpqModel::ReportLibraryFolders() const {
    if (FDirBaseDLL->Count() == 0) {
        return TnpqSchema::ReportLibraryFolders();
    }
    QStringList Folders;
    for (Integer I = 0; I < FDirBaseDLL->Count(); ++I) {
        Folders.append(FDirBaseDLL->Strings(I));
    }
    return Folders;
}

// ---- Operations for the host --------------------------------------------------------------------

bool TnpqModel::ExportQuery(TDataSet* cQuery, QString& sTableName, TnpqExportType eTableType, bool /*bShowResult*/) {
    if (cQuery == nullptr) {
        ShowErrorDialog(QStringLiteral("Erro: Parâmetro de cQuery de método de ExportQuery não pode ser em branco."));
        return false;
    }
    if (RefusedExportType(eTableType)) {
        ShowErrorDialog(QStringLiteral("Erro: O método de ExportTable não aceita tipo de arquivo %1.")
                        .arg(static_cast<Integer>(eTableType)));
        return false;
    }
    if (npqUtil::IsBlank(sTableName)) {
        ShowErrorDialog(QStringLiteral("Erro: Nome de tabela não pode ser em branco."));
        return false;
    }
    // Either kind of slash marks a path. "vendas.dbf" gets the program folder in front, while
    // "sub/vendas.dbf" is left alone.
    if (!sTableName.contains(u'/') && !sTableName.contains(u'\\')) {
        sTableName = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder()) + sTableName;
    }
    return true;
}

void TnpqModel::ConfigFields(TField* _AField, Integer /*_ATableIndex*/, TObject* _AValue) {
    // A field class without a definition property has none either.
    TnFieldDefinicao* Def = nullptr;
    if (_AField != nullptr && rtl::GetPropInfo(_AField, QStringLiteral("Definicao")) != nullptr) {
        Def = dynamic_cast<TnFieldDefinicao*>(nUtil::PegarDefinicao(_AField));
    }
    if (Def == nullptr) {
        rtl::ShowMessage(QStringLiteral("TnpqModel.ConfigFields PegarDefinicao é nil"));
        return;
    }
    // Three setups are tried in order and the first that applies wins: the "#" mark, then a list
    // of names and values, then a mask.
    const QString Names = PublishedText(_AValue, "CtrlNames");
    if (Names == QLatin1String("#")) {
        // The former handler must be saved before the next line replaces it; in the other order
        // Def would hold its own handler.
        Def->FOnFieldCriptografarGetTextEvent = _AField->OnGetText;
        _AField->OnGetText = MakeEvent(Def, &TnFieldDefinicao::FieldCriptografarGetTextEvent);
        return;
    }
    const QString Values = PublishedText(_AValue, "CtrlValues");
    QString Pairs;
    if (Names.contains(u';')) {
        Pairs = npqUtil::SplitTwoTextsToList(Names, Values, QStringLiteral(";"));
    } else {
        // Line ends are made uniform first, because splitting "A\r\nB" at "\n" alone would leave a
        // "\r" on the first name.
        const auto Lines = [](QString Text) { return Text.replace(QLatin1String("\r\n"), QLatin1String("\n")); };
        Pairs = npqUtil::SplitTwoTextsToList(Lines(Names), Lines(Values), QStringLiteral("\n"));
    }
    TStringList List;
    // SetText splits at line ends, so each part between semicolons becomes one entry of the list.
    List.SetText(Pairs.replace(u';', QLatin1String("\r\n")));
    Def->SetNomesValores(&List);
    // An empty list falls through to the mask, so a value without names can still get date
    // formatting.
    if (Def->NomesValores()->Count() > 0) {
        _AField->OnGetText = MakeEvent(Def, &TnFieldDefinicao::FieldComboBoxGetTextEvent);
        return;
    }
    const TnTipoData Kind = nUtil::PegarTipoData(PublishedText(_AValue, "Mask"));
    // A mask that maps to no data type leaves the field's handler as it was.
    if (Kind != ntdNenhum) {
        Def->SetTipoData(Kind);
        Def->FOnFieldDateGetTextEvent = _AField->OnGetText;
        _AField->OnGetText = MakeEvent(Def, &TnFieldDefinicao::FieldDateGetTextEvent);
    }
}

void TnpqModel::ShowErrorDialog(const QString& Message) {
    npqUtil::ShowMessageDlg(Message, mtError, TMsgDlgButtons{mbOK});
}

QString TnpqModel::QueDisplayText(TField* _AField) {
    return _AField->DisplayText();
}

namespace {

// The host's list and separator, the lookup dialog, and the key chosen.
bool CheckListed(const TOnGetTipoRelatorio& Handler, TObject* Sender, const QString& Caption, QString& Value,
                 bool Lookup) {
    TStringList Items;
    QString Separator;
    Handler(Sender, &Items, Separator);
    // The separator is part of the prefix so that a key does not match a longer one: with "-" the
    // value "1" finds "1-Compras" but not "10-Vendas". Without a separator the bare value is the
    // prefix.
    const Integer Found = nUtil::IndexOfPrefixo(&Items, Value + Separator);
    if (!Lookup) {
        return Found >= 0;
    }
    QString Choice = Found >= 1 ? Items.Strings(Found) : Value;
    // Cancelling the dialog returns false and leaves Value unchanged.
    if (!nDialogs::nListBoxDlgStrings(Caption, Items, Choice)) {
        return false;
    }
    // Cuts the chosen line back to its key, so "10-Vendas" with "-" gives "10". With no separator
    // the whole line is the key.
    Value = Separator.isEmpty() ? Choice : nUtil::PegarPrimeiroToken(Choice, Separator);
    return true;
}

}  // namespace

bool TnpqModel::CheckTipoRelatorio(QString& _ATipoRelatorio, bool _ALookup) {
    // Without a handler there is no list to check against, so the value is accepted as it stands
    // and no dialog opens, even for a lookup.
    if (!OnGetTipoRelatorio) {
        return true;
    }
    return CheckListed(OnGetTipoRelatorio, this, QStringLiteral("Tipos de relatórios"), _ATipoRelatorio, _ALookup);
}

bool TnpqModel::CheckAtividade(Integer& _AAtividade, bool _ALookup) {
    if (!OnGetAtividade) {
        return true;
    }
    QString Value = QString::number(_AAtividade);
    const bool Result = CheckListed(OnGetAtividade, this, QStringLiteral("Atividade do relatórios"), Value, _ALookup);
    // The number is written back only after a confirmed lookup; a plain check never alters it. A
    // chosen key that is not a whole number, such as "A1", gives 0.
    if (Result && _ALookup) {
        bool Ok = false;
        const Integer Number = Value.trimmed().toInt(&Ok);
        _AAtividade = Ok ? Number : 0;
    }
    return Result;
}

void TnpqModel::ShowHelp(TnpqHelpMode eHelpMode, Integer iTopic) {
    QString File = FAbout->HelpFile();
    if (npqUtil::IsBlank(File)) {
        File = QStringLiteral("npqUSER.HLP;nrwUSER.HLP");
    }
    const qsizetype Semicolon = File.indexOf(u';');
    // With "npqUSER.HLP;nrwUSER.HLP" query mode takes the first name and report mode the second. A
    // name without a semicolon serves both modes.
    if (Semicolon >= 0) {
        File = eHelpMode == npqHelpQuery ? File.left(Semicolon) : File.mid(Semicolon + 1);
    }
    const QString Folder = rtl::IncludeTrailingPathDelimiter(rtl::ProgramFolder());
    if (!QFileInfo(Folder + File).isFile()) {
        File = npqUtil::FindHelpFile(File);
    }
    File = File.left(255);
    // The name may still be relative after the search, and is then taken from the program folder.
    // The query is set separately because fromLocalFile treats its whole argument as a path and
    // would encode a "?" in it.
    QUrl Url = QUrl::fromLocalFile(QDir::isAbsolutePath(File) ? File : Folder + File);
    // Topic 42 gives "contexto=42"; negative numbers other than -1 are also passed on as context
    // numbers.
    Url.setQuery(iTopic == 0    ? QStringLiteral("indice")
                 : iTopic == -1 ? QStringLiteral("busca=")
                                : QStringLiteral("contexto=%1").arg(iTopic));
    nUtilHelp::AbrirUrl(Url);
}

// This and the following operations have bodies that throw instead of being pure virtual, so a
// plain model can be created and used for its other features.
TDataSet* TnpqModel::ExplorerItems() {
    Abstract();
}
TDataSet* TnpqModel::ExplorerQuery() {
    Abstract();
}
TDataSet* TnpqModel::ExplorerUpdate() {
    Abstract();
}
bool TnpqModel::ExplorerSetup(const QString&, const QString&) {
    Abstract();
}
bool TnpqModel::ExplorerExecute() {
    Abstract();
}
void TnpqModel::ListExportFormats(TStrings*) {
    Abstract();
}
QString TnpqModel::LookupDatabaseName(const QString&) {
    Abstract();
}
// AutoLoad calls this for each name it keeps, so an override decides how a listed table enters the
// catalogue.
Integer TnpqModel::AddTable(const QString&, const QString&) {
    Abstract();
}
QString TnpqModel::GetDatabaseName(TDataSet*) {
    Abstract();
}
void TnpqModel::GetDatabaseNames(TStrings*) {
    Abstract();
}
// An override must fill the list it is given, which AutoLoad passes in empty and reads straight
// afterwards.
void TnpqModel::GetTableNames(const QString&, const QString&, bool, bool, TStrings*) {
    Abstract();
}
void TnpqModel::UpDateTable(Integer) {
    Abstract();
}

namespace npqClass {

void SetReportLoadingFlag(TnpqReportLoadingFlag Flag) {
    // Replaces the function set before; an empty one removes it. A function that refers to an
    // object must be removed before that object is destroyed, since the stored copy would still be
    // called.
    LoadingFlag() = std::move(Flag);
}

bool ReportLoadingAllowed() {
    const TnpqReportLoadingFlag& Flag = LoadingFlag();
    // The test for an empty function comes first because calling an empty std::function throws.
    // The flag is asked at every call, so a changed answer takes effect at once.
    return !Flag || Flag();
}

}  // namespace npqClass
