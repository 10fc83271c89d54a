#pragma once
// Names of the query model (tables, fields, aliases, joins): at most 128 characters, compared
// ignoring the case of A-Z only ("AÇÃO" and "ação" differ); the guard that turns an object's
// ShowError off around a lookup that may fail and gives the caller's value back; and what the
// element lists share (attaching streamed elements, taking them out, freeing them).
#include <QHash>
#include <QString>
#include <QStringView>
#include <algorithm>
#include <exception>
#include <vector>

#include "platform/classes/Component.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Types.h"

namespace npqNames {

inline constexpr Integer MaxNameLength = 128;

// The name cut to 128 characters.
inline QString Cut(const QString& Value) {
    return Value.size() > MaxNameLength ? Value.left(MaxNameLength) : Value;
}

inline char16_t FoldAscii(char16_t C) {
    return (C >= u'a' && C <= u'z') ? static_cast<char16_t>(C - 32) : C;
}

// Equal ignoring the case of A-Z.
inline bool Same(QStringView A, QStringView B) {
    if (A.size() != B.size()) {
        return false;
    }
    for (qsizetype I = 0; I < A.size(); ++I) {
        const char16_t X = A[I].unicode();
        const char16_t Y = B[I].unicode();
        if (X != Y && FoldAscii(X) != FoldAscii(Y)) {
            return false;
        }
    }
    return true;
}

// The name with a-z upper-cased: the key of name dictionaries.
QString Key(const QString& Name);

// EnpqError "Erro: <Cause>", the failure of an element read from a stream to join its parent.
[[noreturn]] void RaiseAttach(const QString& Cause);
// "<element class> não pode ser lido dentro de <parent class>".
QString WrongParent(const TComponent* Element, const TComponent* Parent);

// Runs Attach for a streamed element; any failure is raised again through RaiseAttach. The
// reader gave the element to the stream's root: it leaves it first, as its list owns it alone.
template <class F>
void AttachStreamed(TComponent* Element, F&& Attach) {
    try {
        if (Element->Owner() != nullptr) {
            Element->Owner()->RemoveComponent(Element);
        }
        Attach();
    } catch (const Exception& E) {
        RaiseAttach(E.Message());
    } catch (const std::exception& E) {
        RaiseAttach(QString::fromLocal8Bit(E.what()));
    }
}

// Folded name -> the positions of the entries that bear it, in list order (soft-deleted ones
// too, skipped at lookup): the alias lookups of lists of named elements. Any change of the list
// or of a name calls Invalidate; the next lookup builds it again.
class TNameIndex {
public:
    void Invalidate() { FValid = false; }
    bool Valid() const { return FValid; }
    // An entry appended at Index to a list the index was in step with: in step again.
    void Append(const QString& Name, Integer Index) {
        FIndex[Key(Name)].push_back(Index);
        FValid = true;
    }
    // The first entry of that name for which IsLive(entry) holds, else -1. NameOf(entry) gives
    // an entry's name; null entries are never listed.
    template <class T, class N, class L>
    Integer FirstLive(const std::vector<T*>& List, const QString& Name, N&& NameOf, L&& IsLive) const {
        if (!FValid) {
            FIndex.clear();
            FIndex.reserve(static_cast<qsizetype>(List.size()));
            for (std::size_t I = 0; I < List.size(); ++I) {
                if (List[I] != nullptr) {
                    FIndex[Key(NameOf(List[I]))].push_back(static_cast<Integer>(I));
                }
            }
            FValid = true;
        }
        const auto It = FIndex.constFind(Key(Name));
        if (It != FIndex.cend()) {
            for (const Integer I : It.value()) {
                if (IsLive(List[static_cast<std::size_t>(I)])) {
                    return I;
                }
            }
        }
        return -1;
    }

private:
    mutable QHash<QString, std::vector<Integer>> FIndex;
    mutable bool FValid = false;
};

// Takes Item out of List without freeing it.
template <class T>
void Detach(std::vector<T*>& List, const T* Item) {
    const auto It = std::find(List.begin(), List.end(), Item);
    if (It != List.end()) {
        List.erase(It);
    }
}

// Puts Value (now owned by Parent's list) at Index and frees what was there. A Value still in
// another parent's list is first taken out of it by TakeOut(Value).
template <class T, class P, class F>
void ReplaceAt(std::vector<T*>& List, std::size_t Index, T* Value, P* Parent, F&& TakeOut) {
    T* Old = List[Index];
    if (Old != nullptr) {
        Old->SetParent(nullptr);
    }
    List[Index] = Value;
    if (Value != nullptr) {
        if (Value->Parent() != nullptr && Value->Parent() != Parent) {
            TakeOut(Value);
        }
        Value->SetParent(Parent);
    }
    delete Old;
}

// Puts Value in a slot of Holder that holds one component alone (a sort order, a parameter set)
// and frees what was there. Holder hears when the component is freed elsewhere (its
// Notification), so that the slot never points at a freed one.
template <class T>
void HoldSlot(TComponent* Holder, T*& Slot, T* Value) {
    T* Old = Slot;
    Slot = Value;
    if (Value != nullptr) {
        Holder->FreeNotification(Value);
    }
    if (Old != nullptr && Old != Value) {
        Holder->RemoveFreeNotification(Old);
        delete Old;
    }
}

// Frees the component of such a slot without Holder hearing of it.
template <class T>
void FreeSlot(TComponent* Holder, T*& Slot) {
    if (Slot != nullptr) {
        Holder->RemoveFreeNotification(Slot);
        T* Old = Slot;
        Slot = nullptr;
        delete Old;
    }
}

// Empties List and frees its elements (their parent cleared first, so none detaches itself).
template <class T>
void FreeAll(std::vector<T*>& List) {
    std::vector<T*> Items;
    Items.swap(List);
    for (T* Item : Items) {
        if (Item != nullptr) {
            Item->SetParent(nullptr);
            delete Item;
        }
    }
}

}  // namespace npqNames

// Turns a ShowError switch off for its lifetime and restores what it held.
class TnpqQuietLookup {
public:
    explicit TnpqQuietLookup(bool& ShowError) : FShowError(ShowError), FSaved(ShowError) {
        FShowError = false;
    }
    ~TnpqQuietLookup() { FShowError = FSaved; }
    TnpqQuietLookup(const TnpqQuietLookup&) = delete;
    TnpqQuietLookup& operator=(const TnpqQuietLookup&) = delete;

private:
    bool& FShowError;
    bool FSaved;
};
