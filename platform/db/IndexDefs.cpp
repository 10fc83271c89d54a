/*
 * Keeps the index definitions a dataset lists by name and writes one definition's columns as text.
 * Lookups ignore case and raise against the owning dataset when they miss. Adding records a
 * definition only; Update hands over to the callback given at construction.
 */
#include "platform/db/IndexDefs.h"

#include <QStringList>

#include "platform/db/DataSet.h"
#include "platform/rtl/StrUtils.h"

namespace {

// Only the list items are trimmed, so Name must arrive trimmed.
bool InList(const QString& Name, const QString& List) {
    for (const QString& Item : List.split(QLatin1Char(';')))
        if (rtl::AnsiSameText(rtl::Trim(Item), Name))
            return true;
    return false;
}

}  // namespace

// With fields "A;B", B descending and both case-insensitive, the result is "A:C;B:DC". Once either
// option list is filled, blank entries are dropped and names trimmed; otherwise FFields is
// returned exactly as stored.
QString TIndexDef::ColumnsText() const {
    if (FDescFields.isEmpty() && FCaseInsFields.isEmpty())
        return FFields;
    QStringList Parts;
    for (const QString& Item : FFields.split(QLatin1Char(';'))) {
        const QString Name = rtl::Trim(Item);
        if (Name.isEmpty())
            continue;
        QString Letters;
        if (InList(Name, FDescFields))
            Letters += QLatin1Char('D');
        if (InList(Name, FCaseInsFields))
            Letters += QLatin1Char('C');
        Parts << (Letters.isEmpty() ? Name : Name + QLatin1Char(':') + Letters);
    }
    return Parts.join(QLatin1Char(';'));
}

const TIndexDef* TIndexDefs::Items(Integer Index) const {
    if (Index < 0 || Index >= Count())
        rtl::DatabaseError(rtl::dbmsg::SIndexOutOfRange, FDataSet);
    return FItems[static_cast<size_t>(Index)].get();
}

Integer TIndexDefs::IndexOf(const QString& Name) const {
    for (size_t i = 0; i < FItems.size(); ++i)
        if (rtl::AnsiSameText(FItems[i]->Name(), Name))
            return static_cast<Integer>(i);
    return -1;
}

const TIndexDef* TIndexDefs::Find(const QString& Name) const {
    const Integer i = IndexOf(Name);
    if (i < 0)
        rtl::DatabaseErrorFmt(rtl::dbmsg::SIndexNotFound, {Name}, FDataSet);
    return Items(i);
}

void TIndexDefs::Add(const QString& Name, const QString& Fields, TIndexOptions Options) {
    if (IndexOf(Name) >= 0)
        rtl::DatabaseErrorFmt(rtl::dbmsg::SDuplicateIndexName, {Name}, FDataSet);
    // Each definition is allocated separately, so pointers handed out by Items and Find survive
    // growth of the vector.
    auto Def = std::make_unique<TIndexDef>();
    Def->FName = Name;
    Def->FFields = Fields;
    Def->FOptions = Options;
    FItems.push_back(std::move(Def));
}

void TIndexDefs::Update() {
    if (FOnUpdate)
        FOnUpdate();
}

void TIndexDefs::Clear() {
    FItems.clear();
}
