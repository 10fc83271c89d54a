#pragma once
// TnBaseDef: base of the definition components that plug-in libraries offer to the multi-data
// frame. It carries the property names the frame leaves out (or the only ones it shows) and the
// generate operation each plug-in implements.
#include <QString>
#include <memory>

#include "platform/classes/Component.h"
#include "platform/classes/StringList.h"

class TnBaseDef : public TComponent {
    TARNEX_CLASS(TnBaseDef, TComponent)
public:
    // Loads the ignore file of AClass (nullptr: TnBaseDef). C++ runs this constructor before a
    // descendant exists, so descendants pass their own class: TnFoo(TComponent* AOwner,
    // TClass AClass = nullptr) : TnBaseDef(AOwner, AClass ? AClass : StaticClass()) {}.
    explicit TnBaseDef(TComponent* AOwner = nullptr, TClass AClass = nullptr);
    ~TnBaseDef() override;

    // Property names for the editing frame.
    TStringList* List() const { return FList.get(); }
    // Copies Value's lines (EConvertError for nullptr, as assigning nil to a list).
    void SetList(const TStrings* Value);
    // True: List names properties to leave out; false: the only ones to show.
    bool ListIsIgnore() const { return FListIsIgnore; }
    void SetListIsIgnore(bool Value) { FListIsIgnore = Value; }
    // The names in List are dotted paths ("Owner.Property").
    bool ListIsFull() const { return FListIsFull; }
    void SetListIsFull(bool Value) { FListIsFull = Value; }

    // Loads List from "<ClassName>.ign.txt", one name a line: the first found in the program
    // folder and then the plug-in folders (nUtilDll::PastasPlugins); never the current folder.
    virtual void CarregarLista();
    // Generates the plug-in's output into the folder ADirBase.
    virtual QString Gerar(const QString& ADirBase, bool AAlterarPacote) = 0;

protected:
    std::unique_ptr<TStringList> FList = std::make_unique<TStringList>();
    bool FListIsIgnore = true;
    bool FListIsFull = false;

private:
    void CarregarListaDe(const QString& ANomeClasse);
};
