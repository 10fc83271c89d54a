/*
 * Keeps hit rectangles in a vector with one current index, which is -1 while the list is empty.
 * Append moves the index to the new item, and the field readers and setters then work on whatever
 * item Current finds. Without a current item the readers answer 0, while the setters throw.
 */
#include "viewer/nrwListLocate.h"

#include <QString>
#include <algorithm>

void TnrwListLocate::Append() {
    FItems.emplace_back();
    FRecNo = RecordCount() - 1;
}

void TnrwListLocate::Next() {
    SetRecNo(RecNo() + 1);
}

void TnrwListLocate::Prior() {
    SetRecNo(RecNo() - 1);
}

void TnrwListLocate::EmptyDataSet() {
    FItems.clear();
    FRecNo = -1;
}

void TnrwListLocate::SetRecNo(Integer Value) {
    // Value - 1 in 64 bits: RecNo(INT_MIN) must not wrap.
    const Int64 Index = std::max<Int64>(Int64(Value) - 1, 0);
    // The upper bound is applied last, so an empty list ends at -1 although the lower bound has
    // just made the index 0. With 3 items, SetRecNo(9) gives index 2 and SetRecNo(-5) gives index
    // 0.
    FRecNo = static_cast<Integer>(std::min<Int64>(Index, Int64(RecordCount()) - 1));
}

const TnrwListLocateItem* TnrwListLocate::Current() const {
    return FRecNo >= 0 && FRecNo < RecordCount() ? &FItems[static_cast<std::size_t>(FRecNo)] : nullptr;
}

// Setter only supplies the name in the exception text; the reference holds until the next Append
// or EmptyDataSet.
TnrwListLocateItem& TnrwListLocate::CurrentForWrite(const char* Setter) {
    if (Current() == nullptr) {
        throw Exception(QString::fromLatin1(Setter) + QStringLiteral(" sem append"));
    }
    return FItems[static_cast<std::size_t>(FRecNo)];
}

Integer TnrwListLocate::Left() const {
    const TnrwListLocateItem* Item = Current();
    return Item != nullptr ? Item->Left : 0;
}

Integer TnrwListLocate::Top() const {
    const TnrwListLocateItem* Item = Current();
    return Item != nullptr ? Item->Top : 0;
}

Integer TnrwListLocate::Bottom() const {
    const TnrwListLocateItem* Item = Current();
    return Item != nullptr ? Item->Bottom : 0;
}

Integer TnrwListLocate::Right() const {
    const TnrwListLocateItem* Item = Current();
    return Item != nullptr ? Item->Right : 0;
}

void TnrwListLocate::SetLeft(Integer Value) {
    CurrentForWrite("SetLeft").Left = Value;
}

void TnrwListLocate::SetTop(Integer Value) {
    CurrentForWrite("SetTop").Top = Value;
}

void TnrwListLocate::SetBottom(Integer Value) {
    // The original's message spells it so.
    CurrentForWrite("SetBotton").Bottom = Value;
}

void TnrwListLocate::SetRight(Integer Value) {
    CurrentForWrite("SetRight").Right = Value;
}
