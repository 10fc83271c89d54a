#pragma once
// Escape-sequence sets of text printers: a set is a name and 12 sequences (TnrwScapesType);
// the list keeps them in "ESC-Sequencia.ini" in a readable notation for control characters.
//
//   TnrwScapesList Lista;
//   Lista.InitDefault();                                 // Epson, Epson (1/8"), HP, Arquivo
//   Lista.ScapesItem(0)->Scapes(nrwscEsc10cpp);          // "\x1B" "P" "\x12"
//   nrwScapes::EncodeEscapes(QString("\x1BP\x12"));      // #27'P'#18
//   Lista.SaveToFile(Pasta + "/ESC-Sequencia.ini");
#include <QString>
#include <array>
#include <memory>
#include <vector>

#include "platform/classes/Events.h"
#include "platform/classes/Object.h"
#include "platform/classes/ObjectText.h"
#include "platform/rtl/Types.h"
#include "viewer/npqTypes.h"

using TnrwScapesData = std::array<QString, nrwScapesCount>;

class TnrwScapes : public TObject {
    TARNEX_CLASS(TnrwScapes, TObject)
public:
    TnrwScapes() = default;
    // Copies the 13 strings; EInvalidCast when Source is no TnrwScapes.
    void assign(const TObject* Source);
    void Clear();
    const QString& GetScapesData(TnrwScapesType _aIndex) const { return fScapesData[_aIndex]; }
    void SetScapesData(TnrwScapesType _aIndex, const QString& Value) { fScapesData[_aIndex] = Value; }
    const QString& Scapes(TnrwScapesType _aIndex) const { return GetScapesData(_aIndex); }
    const QString& Name() const { return fScapesData[nrwscName]; }
    const TnrwScapesData& Data() const { return fScapesData; }

private:
    TnrwScapesData fScapesData;
};

class TnrwScapesList : public TObject {
    TARNEX_CLASS(TnrwScapesList, TObject)
public:
    TnrwScapesList() = default;
    TnrwScapesList(const TnrwScapesList&) = delete;
    TnrwScapesList& operator=(const TnrwScapesList&) = delete;

    // Replaces the strings of the set of that name (ignoring ASCII case) or appends a new set;
    // its index.
    Integer Add(const QString& _AName, const QString& _AInicioPagina, const QString& _AFimPagina,
                const QString& _ATamanho, const QString& _AOrientacao, const QString& _AEsc10cpp,
                const QString& _AEsc12cpp, const QString& _AEsc17cpp, const QString& _AEsc20cpp,
                const QString& _AEscNegritoOn, const QString& _AEscNegritoOff,
                const QString& _AEscSublinhadoOn, const QString& _AEscSublinhadoOff);
    // The same by _AScap's name, its strings copied.
    Integer Add(const TnrwScapes& _AScap);
    // Appends an empty set (owned by the list).
    TnrwScapes* AddNew();
    void Clear();
    // The first set with that name (ignoring ASCII case); -1 when none.
    Integer Find(const QString& _AName) const;
    Integer Count() const { return static_cast<Integer>(FScapesList.size()); }
    // EListError "Índice da lista fora dos limites (n)" outside the list.
    TnrwScapes* ScapesItem(Integer _AIndex) const;
    // Copies Value into the set at _AIndex.
    void SetScapesItem(Integer _AIndex, const TnrwScapes& Value);
    // Clear, then the four built-in sets: "Epson", "Epson (1/8\")", "HP", "Arquivo".
    void InitDefault();
    // Count and S0.. of section "scapes", one section per name with the 13 keys decoded from the
    // notation. No section or Count 0 leaves the list; a value that does not parse raises
    // EParserError and leaves the list as it was.
    void LoadFromFile(const QString& _AFileName);
    // Writes Count, S0.. and each set's section (keys of sets gone stay in the file).
    void SaveToFile(const QString& _AFileName) const;

    // Takes Other's sets (the list's content is swapped).
    void Swap(TnrwScapesList& Other) noexcept { FScapesList.swap(Other.FScapesList); }

private:
    std::vector<std::unique_ptr<TnrwScapes>> FScapesList;
};

// The list to fill (load) or to save, passed as TObject.
using TNotifyLoadScapes = TEvent<void(TObject* _AScapesList)>;
using TNotifySaveScapes = TEvent<void(TObject* _AScapesList)>;

namespace nrwScapes {
// The key name of a string ("nrwscName" ... "nrwscEscSublinhadoOff").
QString ScapesKey(TnrwScapesType Index);
// The notation: runs of codes 32..126 except the apostrophe between apostrophes, any other
// character as "#" and its decimal code; the empty string is empty.
QString EncodeEscapes(const QString& Value);
// Reads the notation as the text-form parser reads a string: quoted runs ('' is one apostrophe),
// "#" codes (decimal or "#$" hexadecimal), blanks between tokens; a bare word, number or symbol
// is taken as its own text. EParserError "<message> na linha <n>" on a run left open or a bad
// code.
QString DecodeEscapes(const QString& Text);
}  // namespace nrwScapes
