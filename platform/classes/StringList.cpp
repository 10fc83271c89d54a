#include "platform/classes/StringList.h"

#include <algorithm>
#include <numeric>

#include "platform/rtl/StrUtils.h"

TARNEX_IMPLEMENT_CLASS(TStrings) {}
TARNEX_IMPLEMENT_CLASS(TStringList) {}

void TStrings::Assign(TPersistent* Source) {
    if (auto* List = dynamic_cast<TStrings*>(Source)) {
        Assign(*List);
        return;
    }
    TPersistent::Assign(Source);
}

namespace {

[[noreturn]] void SortedListError() {
    throw EStringListError(QStringLiteral("Operação não permitida em lista ordenada"));
}

// Runs Body between BeginUpdate and EndUpdate, ending the update when Body throws too.
template <typename F>
void WithUpdate(TStrings& Strings, F&& Body) {
    Strings.BeginUpdate();
    try {
        Body();
    } catch (...) {
        Strings.EndUpdate();
        throw;
    }
    Strings.EndUpdate();
}

}  // namespace

// --- TStrings -----------------------------------------------------------------------------------------

void TStrings::IndexError(Integer Index) {
    throw EStringListError(QStringLiteral("Índice da lista fora dos limites (%1)").arg(Index));
}

TObject* TStrings::GetObject(Integer Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
    return nullptr;
}

void TStrings::PutObject(Integer, TObject*) {}

void TStrings::Put(Integer Index, const QString& S) {
    TObject* const Object = GetObject(Index);
    WithUpdate(*this, [&] {
        Delete(Index);
        InsertObject(Index, S, Object);
    });
}

Integer TStrings::Add(const QString& S) {
    const Integer Index = Count();
    Insert(Index, S);
    return Index;
}

Integer TStrings::AddObject(const QString& S, TObject* AObject) {
    const Integer Index = Add(S);
    PutObject(Index, AObject);
    return Index;
}

void TStrings::InsertObject(Integer Index, const QString& S, TObject* AObject) {
    Insert(Index, S);
    PutObject(Index, AObject);
}

void TStrings::Exchange(Integer Index1, Integer Index2) {
    WithUpdate(*this, [&] {
        const QString S1 = Get(Index1);
        TObject* const O1 = GetObject(Index1);
        Put(Index1, Get(Index2));
        PutObject(Index1, GetObject(Index2));
        Put(Index2, S1);
        PutObject(Index2, O1);
    });
}

void TStrings::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex)
        return;
    WithUpdate(*this, [&] {
        const QString S = Get(CurIndex);
        TObject* const Object = GetObject(CurIndex);
        PutObject(CurIndex, nullptr);
        Delete(CurIndex);
        InsertObject(NewIndex, S, Object);
    });
}

void TStrings::AddStrings(const TStrings& Strings) {
    if (&Strings == this) {
        AddStrings(ToStringList());
        return;
    }
    WithUpdate(*this, [&] {
        const Integer N = Strings.Count();
        for (Integer i = 0; i < N; ++i)
            AddObject(Strings.Get(i), Strings.GetObject(i));
    });
}

void TStrings::AddStrings(const QStringList& Strings) {
    WithUpdate(*this, [&] {
        for (const QString& S : Strings)
            Add(S);
    });
}

void TStrings::Assign(const TStrings& Source) {
    if (&Source == this)
        return;
    WithUpdate(*this, [&] {
        Clear();
        FNameValueSeparator = Source.FNameValueSeparator;
        FDelimiter = Source.FDelimiter;
        FQuoteChar = Source.FQuoteChar;
        FStrictDelimiter = Source.FStrictDelimiter;
        FEncoding = Source.FEncoding;
        AddStrings(Source);
    });
}

QStringList TStrings::ToStringList() const {
    QStringList Result;
    const Integer N = Count();
    Result.reserve(N);
    for (Integer i = 0; i < N; ++i)
        Result.append(Get(i));
    return Result;
}

Integer TStrings::IndexOf(const QString& S) const {
    const Integer N = Count();
    for (Integer i = 0; i < N; ++i) {
        if (CompareStrings(Get(i), S) == 0)
            return i;
    }
    return -1;
}

Integer TStrings::IndexOfName(const QString& Name) const {
    const Integer N = Count();
    for (Integer i = 0; i < N; ++i) {
        const QString S = Get(i);
        const qsizetype At = S.indexOf(FNameValueSeparator);
        if (At >= 0 && CompareStrings(S.left(At), Name) == 0)
            return i;
    }
    return -1;
}

Integer TStrings::IndexOfObject(const TObject* AObject) const {
    const Integer N = Count();
    for (Integer i = 0; i < N; ++i) {
        if (GetObject(i) == AObject)
            return i;
    }
    return -1;
}

QString TStrings::Names(Integer Index) const {
    const QString S = Get(Index);
    const qsizetype At = S.indexOf(FNameValueSeparator);
    return At >= 0 ? S.left(At) : QString();
}

QString TStrings::Values(const QString& Name) const {
    const Integer Index = IndexOfName(Name);
    return Index >= 0 ? ValueFromIndex(Index) : QString();
}

void TStrings::SetValue(const QString& Name, const QString& Value) {
    const Integer Index = IndexOfName(Name);
    if (!Value.isEmpty()) {
        const QString Line = Name + FNameValueSeparator + Value;
        if (Index < 0)
            Add(Line);
        else
            Put(Index, Line);
    } else if (Index >= 0) {
        Delete(Index);
    }
}

QString TStrings::ValueFromIndex(Integer Index) const {
    if (Index < 0)
        return QString();
    const QString S = Get(Index);
    const qsizetype At = S.indexOf(FNameValueSeparator);
    return At >= 0 ? S.mid(At + 1) : QString();
}

void TStrings::SetValueFromIndex(Integer Index, const QString& Value) {
    if (!Value.isEmpty()) {
        if (Index < 0)
            Index = Add(QString());
        Put(Index, Names(Index) + FNameValueSeparator + Value);
    } else if (Index >= 0) {
        Delete(Index);
    }
}

QString TStrings::DelimitedText(QChar Delim, QChar Quote, bool Strict) const {
    const Integer N = Count();
    if (N == 1 && Get(0).isEmpty())
        return QString(2, Quote);
    QString Result;
    for (Integer i = 0; i < N; ++i) {
        const QString S = Get(i);
        const bool NeedsQuotes = std::any_of(S.cbegin(), S.cend(), [&](QChar C) {
            return C == Quote || C == Delim || (!Strict && C <= u' ');
        });
        if (i > 0)
            Result.append(Delim);
        Result.append(NeedsQuotes ? rtl::AnsiQuotedStr(S, Quote) : S);
    }
    return Result;
}

void TStrings::SetDelimitedText(const QString& Value, QChar Delim, QChar Quote, bool Strict) {
    const qsizetype N = Value.size();
    // Outside strict mode blanks (NUL too) separate items and surround delimiters.
    auto SkipBlanks = [&](qsizetype& i) {
        if (!Strict) {
            while (i < N && Value.at(i) <= u' ')
                ++i;
        }
    };
    WithUpdate(*this, [&] {
        Clear();
        qsizetype i = 0;
        SkipBlanks(i);
        while (i < N) {
            QString Item;
            if (Value.at(i) == Quote) {
                Item = rtl::ExtractQuotedStr(Value, i, Quote);
            } else {
                const qsizetype Start = i;
                while (i < N && Value.at(i) != Delim && (Strict || Value.at(i) > u' '))
                    ++i;
                Item = Value.mid(Start, i - Start);
            }
            Add(Item);
            SkipBlanks(i);
            if (i < N && Value.at(i) == Delim) {
                ++i;
                if (i == N)
                    Add(QString());  // a trailing delimiter ends with an empty item
                SkipBlanks(i);
            }
        }
    });
}

QString TStrings::DelimitedText() const {
    return DelimitedText(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const QString& Value) {
    SetDelimitedText(Value, FDelimiter, FQuoteChar, FStrictDelimiter);
}

QString TStrings::CommaText() const {
    return DelimitedText(u',', u'"', false);
}

void TStrings::SetCommaText(const QString& Value) {
    SetDelimitedText(Value, u',', u'"', false);
}

QString TStrings::Text() const {
    const Integer N = Count();
    qsizetype Length = 0;
    for (Integer i = 0; i < N; ++i)
        Length += Get(i).size() + 2;
    QString Result;
    Result.reserve(Length);
    for (Integer i = 0; i < N; ++i) {
        Result.append(Get(i));
        Result.append(u"\r\n");
    }
    return Result;
}

void TStrings::SetText(const QString& Value) {
    WithUpdate(*this, [&] {
        Clear();
        const char16_t* const Begin = reinterpret_cast<const char16_t*>(Value.utf16());
        const char16_t* const End = Begin + Value.size();
        const char16_t* P = Begin;
        while (P < End) {
            const char16_t* Start = P;
            while (P < End && *P != u'\r' && *P != u'\n')
                ++P;
            Add(Value.mid(Start - Begin, P - Start));
            if (P < End && *P == u'\r')
                ++P;
            if (P < End && *P == u'\n')
                ++P;
        }
    });
}

void TStrings::LoadFromFile(const QString& FileName, TTextEncoding Encoding) {
    TFileStream Stream(FileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(Stream, Encoding);
}

void TStrings::LoadFromStream(TStream& Stream, TTextEncoding Encoding) {
    WithUpdate(*this, [&] {
        const Int64 Size = Stream.Size() - Stream.Position();
        QByteArray Bytes(static_cast<qsizetype>(std::max<Int64>(Size, 0)), Qt::Uninitialized);
        Stream.ReadBuffer(Bytes.data(), Bytes.size());
        qsizetype MarkLength = 0;
        const TTextEncoding Found = rtl::DetectEncoding(Bytes, Encoding, MarkLength);
        FEncoding = Found;
        SetText(rtl::DecodeText(Bytes.sliced(MarkLength), Found));
    });
}

void TStrings::SaveToFile(const QString& FileName, TTextEncoding Encoding) const {
    TFileStream Stream(FileName, fmCreate);
    SaveToStream(Stream, Encoding);
}

void TStrings::SaveToStream(TStream& Stream, TTextEncoding Encoding) const {
    if (Encoding == TTextEncoding::Default)
        Encoding = FEncoding == TTextEncoding::Default ? TTextEncoding::ANSI : FEncoding;
    const QByteArray Mark = rtl::Preamble(Encoding);
    Stream.WriteBuffer(Mark.constData(), Mark.size());
    const QByteArray Bytes = rtl::EncodeText(Text(), Encoding);
    Stream.WriteBuffer(Bytes.constData(), Bytes.size());
}

void TStrings::BeginUpdate() {
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate() {
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

Integer TStrings::CompareStrings(const QString& S1, const QString& S2) const {
    return rtl::AnsiCompareText(S1, S2);
}

void TStrings::SetUpdateState(bool) {}

// --- TStringList --------------------------------------------------------------------------------------

TStringList::~TStringList() {
    // No events while the list goes away.
    FOnChange.Clear();
    FOnChanging.Clear();
    if (FOwnsObjects) {
        for (TItem& Item : FList)
            delete Item.Object;
    }
}

void TStringList::CheckIndex(Integer Index) const {
    if (Index < 0 || Index >= Count())
        IndexError(Index);
}

QString TStringList::Get(Integer Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].String;
}

TObject* TStringList::GetObject(Integer Index) const {
    CheckIndex(Index);
    return FList[static_cast<size_t>(Index)].Object;
}

void TStringList::Put(Integer Index, const QString& S) {
    if (FSorted)
        SortedListError();
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].String = S;
    Changed();
}

void TStringList::PutObject(Integer Index, TObject* AObject) {
    CheckIndex(Index);
    Changing();
    FList[static_cast<size_t>(Index)].Object = AObject;
    Changed();
}

Integer TStringList::Add(const QString& S) {
    return AddObject(S, nullptr);
}

Integer TStringList::AddObject(const QString& S, TObject* AObject) {
    Integer Index = Count();
    if (FSorted && Find(S, Index)) {
        if (FDuplicates == dupIgnore)
            return Index;
        if (FDuplicates == dupError)
            throw EStringListError(QStringLiteral("Lista de strings não permite duplicados"));
    }
    InsertItem(Index, S, AObject);
    return Index;
}

void TStringList::Insert(Integer Index, const QString& S) {
    InsertObject(Index, S, nullptr);
}

void TStringList::InsertObject(Integer Index, const QString& S, TObject* AObject) {
    if (FSorted)
        SortedListError();
    if (Index < 0 || Index > Count())
        IndexError(Index);
    InsertItem(Index, S, AObject);
}

void TStringList::InsertItem(Integer Index, const QString& S, TObject* AObject) {
    Changing();
    FList.insert(FList.begin() + Index, TItem{S, AObject});
    Changed();
}

void TStringList::Delete(Integer Index) {
    CheckIndex(Index);
    Changing();
    TObject* const Object = FList[static_cast<size_t>(Index)].Object;
    FList.erase(FList.begin() + Index);
    if (FOwnsObjects)
        delete Object;
    Changed();
}

void TStringList::Clear() {
    if (FList.empty())
        return;
    Changing();
    std::vector<TItem> Old;
    Old.swap(FList);
    if (FOwnsObjects) {
        for (TItem& Item : Old)
            delete Item.Object;
    }
    Changed();
}

void TStringList::Exchange(Integer Index1, Integer Index2) {
    CheckIndex(Index1);
    CheckIndex(Index2);
    Changing();
    std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
    Changed();
}

void TStringList::Move(Integer CurIndex, Integer NewIndex) {
    if (CurIndex == NewIndex)
        return;
    CheckIndex(CurIndex);
    CheckIndex(NewIndex);
    if (FSorted)
        SortedListError();
    Changing();
    const auto Cur = FList.begin() + CurIndex;
    const auto New = FList.begin() + NewIndex;
    if (CurIndex < NewIndex)
        std::rotate(Cur, Cur + 1, New + 1);
    else
        std::rotate(New, Cur, Cur + 1);
    Changed();
}

void TStringList::Assign(const TStrings& Source) {
    if (&Source == this)
        return;
    TStrings::Assign(Source);
    if (const auto* List = dynamic_cast<const TStringList*>(&Source)) {
        FCaseSensitive = List->FCaseSensitive;
        FDuplicates = List->FDuplicates;
        FSorted = List->FSorted;
    }
}

bool TStringList::Find(const QString& S, Integer& Index) const {
    const auto It = std::lower_bound(
        FList.begin(), FList.end(), S,
        [this](const TItem& Item, const QString& Key) { return CompareStrings(Item.String, Key) < 0; });
    Index = static_cast<Integer>(It - FList.begin());
    return It != FList.end() && CompareStrings(It->String, S) == 0;
}

Integer TStringList::IndexOf(const QString& S) const {
    if (!FSorted)
        return TStrings::IndexOf(S);
    Integer Index = -1;
    return Find(S, Index) ? Index : -1;
}

void TStringList::Sort() {
    if (FSorted || FList.size() < 2)
        return;
    Changing();
    std::stable_sort(FList.begin(), FList.end(), [this](const TItem& A, const TItem& B) {
        return CompareStrings(A.String, B.String) < 0;
    });
    Changed();
}

void TStringList::CustomSort(const TStringListSortCompare& Compare) {
    if (FSorted || FList.size() < 2)
        return;
    // Sorts positions, so Compare sees the list unchanged; the items move once at the end.
    std::vector<Integer> Order(FList.size());
    std::iota(Order.begin(), Order.end(), 0);
    std::stable_sort(Order.begin(), Order.end(),
                     [&](Integer A, Integer B) { return Compare(*this, A, B) < 0; });
    Changing();
    std::vector<TItem> Sorted;
    Sorted.reserve(FList.size());
    for (const Integer i : Order)
        Sorted.push_back(std::move(FList[static_cast<size_t>(i)]));
    FList.swap(Sorted);
    Changed();
}

void TStringList::SetSorted(bool Value) {
    if (Value == FSorted)
        return;
    if (Value)
        Sort();
    FSorted = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
    if (Value == FCaseSensitive)
        return;
    FCaseSensitive = Value;
    if (FSorted) {
        FSorted = false;
        SetSorted(true);
    }
}

Integer TStringList::CompareStrings(const QString& S1, const QString& S2) const {
    return FCaseSensitive ? rtl::AnsiCompareStr(S1, S2) : rtl::AnsiCompareText(S1, S2);
}

void TStringList::SetUpdateState(bool Updating) {
    if (Updating)
        Changing();
    else
        Changed();
}

void TStringList::Changing() {
    if (UpdateCount() == 0 && FOnChanging)
        FOnChanging(this);
}

void TStringList::Changed() {
    if (UpdateCount() == 0 && FOnChange)
        FOnChange(this);
}
