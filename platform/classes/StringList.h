#pragma once
// TStrings, the platform's abstract list of strings with attached objects, name=value pairs,
// delimited and line-broken text and loading and saving with encodings; TStringList, its list in
// memory, optionally sorted (with binary search), optionally owning its objects.
//
// Indices are 0-based like the platform's lists (its strings are 1-based, its lists are not); a
// bad index raises EStringListError. Text ends every line with CR LF; reading it, CR LF, LF or CR
// end a line. Files and streams are Windows-1252 unless they carry a byte order mark or another
// encoding is named; NUL characters are kept as data.
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/classes/Events.h"
#include "platform/classes/Stream.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

class TStrings : public TPersistent {
    TARNEX_CLASS(TStrings, TPersistent)
public:
    TStrings() = default;
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    virtual Integer Count() const = 0;
    QString Strings(Integer Index) const { return Get(Index); }
    QString operator[](Integer Index) const { return Get(Index); }
    TObject* Objects(Integer Index) const { return GetObject(Index); }
    virtual void Put(Integer Index, const QString& S);
    virtual void PutObject(Integer Index, TObject* AObject);

    // Index of the new string.
    virtual Integer Add(const QString& S);
    virtual Integer AddObject(const QString& S, TObject* AObject);
    virtual void Insert(Integer Index, const QString& S) = 0;
    virtual void InsertObject(Integer Index, const QString& S, TObject* AObject);
    virtual void Delete(Integer Index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(Integer Index1, Integer Index2);
    virtual void Move(Integer CurIndex, Integer NewIndex);
    void AddStrings(const TStrings& Strings);
    void AddStrings(const QStringList& Strings);
    // Strings, objects and the delimiter settings of Source.
    virtual void Assign(const TStrings& Source);
    // A TStrings source copies as above; any other goes to TPersistent.
    void Assign(TPersistent* Source) override;
    QStringList ToStringList() const;

    // -1 when absent; strings compare as CompareStrings says.
    virtual Integer IndexOf(const QString& S) const;
    Integer IndexOfName(const QString& Name) const;
    Integer IndexOfObject(const TObject* AObject) const;

    // Name=value pairs, split at the first NameValueSeparator.
    QString Names(Integer Index) const;
    QString Values(const QString& Name) const;
    // Replaces or adds the pair; an empty Value removes it.
    void SetValue(const QString& Name, const QString& Value);
    QString ValueFromIndex(Integer Index) const;
    void SetValueFromIndex(Integer Index, const QString& Value);

    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar Value) { FNameValueSeparator = Value; }
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar Value) { FDelimiter = Value; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar Value) { FQuoteChar = Value; }
    // Without it, blanks also separate items on reading and make an item quoted on writing.
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool Value) { FStrictDelimiter = Value; }

    // Items joined by Delimiter, quoted with QuoteChar where they hold the delimiter, the quote or
    // (unless StrictDelimiter) characters <= ' '; a single empty item is written as two quotes.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& Value);
    // DelimitedText with ',' and '"' and StrictDelimiter off, whatever the list's settings.
    QString CommaText() const;
    void SetCommaText(const QString& Value);
    virtual QString Text() const;
    virtual void SetText(const QString& Value);

    // Default detects a byte order mark (else ANSI); the encoding found is kept for saving.
    void LoadFromFile(const QString& FileName, TTextEncoding Encoding = TTextEncoding::Default);
    void LoadFromStream(TStream& Stream, TTextEncoding Encoding = TTextEncoding::Default);
    // Default saves in the encoding last loaded, else ANSI; UTF8 and Unicode write their mark.
    void SaveToFile(const QString& FileName, TTextEncoding Encoding = TTextEncoding::Default) const;
    void SaveToStream(TStream& Stream, TTextEncoding Encoding = TTextEncoding::Default) const;
    TTextEncoding Encoding() const { return FEncoding; }

    // Nested calls; change notifications wait for the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();

protected:
    virtual QString Get(Integer Index) const = 0;
    virtual TObject* GetObject(Integer Index) const;
    // < 0, 0 or > 0; the base compares ignoring case.
    virtual Integer CompareStrings(const QString& S1, const QString& S2) const;
    // Told when the first BeginUpdate starts and the last EndUpdate ends an update.
    virtual void SetUpdateState(bool Updating);
    Integer UpdateCount() const { return FUpdateCount; }
    [[noreturn]] static void IndexError(Integer Index);

private:
    QString DelimitedText(QChar Delim, QChar Quote, bool Strict) const;
    void SetDelimitedText(const QString& Value, QChar Delim, QChar Quote, bool Strict);

    QChar FNameValueSeparator = u'=';
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    bool FStrictDelimiter = false;
    Integer FUpdateCount = 0;
    TTextEncoding FEncoding = TTextEncoding::Default;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList : public TStrings {
    TARNEX_CLASS(TStringList, TStrings)
public:
    // Compares the items at two indices of List as they were before sorting began.
    using TStringListSortCompare = std::function<Integer(TStringList& List, Integer Index1, Integer Index2)>;

    // With OwnsObjects the list deletes the objects of the items it deletes or clears.
    explicit TStringList(bool OwnsObjects = false) : FOwnsObjects(OwnsObjects) {}
    ~TStringList() override;

    Integer Count() const override { return static_cast<Integer>(FList.size()); }
    // Put and Insert raise EStringListError on a sorted list.
    void Put(Integer Index, const QString& S) override;
    void PutObject(Integer Index, TObject* AObject) override;
    // On a sorted list the string goes to its place; a duplicate follows Duplicates.
    Integer Add(const QString& S) override;
    Integer AddObject(const QString& S, TObject* AObject) override;
    void Insert(Integer Index, const QString& S) override;
    void InsertObject(Integer Index, const QString& S, TObject* AObject) override;
    void Delete(Integer Index) override;
    void Clear() override;
    void Exchange(Integer Index1, Integer Index2) override;
    void Move(Integer CurIndex, Integer NewIndex) override;
    // Also copies Sorted, Duplicates and CaseSensitive from another TStringList.
    void Assign(const TStrings& Source) override;
    using TStrings::Assign;

    // Binary search (the list must be sorted): true when found, Index at the first match or where
    // S would go.
    bool Find(const QString& S, Integer& Index) const;
    Integer IndexOf(const QString& S) const override;
    // Neither reorders a Sorted list (it is in order already).
    void Sort();
    void CustomSort(const TStringListSortCompare& Compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool Value);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates Value) { FDuplicates = Value; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool Value);
    bool OwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }

    const TNotifyEvent& OnChange() const { return FOnChange; }
    void SetOnChange(const TNotifyEvent& Handler) { FOnChange = Handler; }
    const TNotifyEvent& OnChanging() const { return FOnChanging; }
    void SetOnChanging(const TNotifyEvent& Handler) { FOnChanging = Handler; }

protected:
    QString Get(Integer Index) const override;
    TObject* GetObject(Integer Index) const override;
    Integer CompareStrings(const QString& S1, const QString& S2) const override;
    void SetUpdateState(bool Updating) override;
    virtual void Changing();
    virtual void Changed();

private:
    struct TItem {
        QString String;
        TObject* Object = nullptr;
    };
    void CheckIndex(Integer Index) const;
    void InsertItem(Integer Index, const QString& S, TObject* AObject);

    std::vector<TItem> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    bool FOwnsObjects = false;
    TDuplicates FDuplicates = dupIgnore;
    TNotifyEvent FOnChange;
    TNotifyEvent FOnChanging;
};
