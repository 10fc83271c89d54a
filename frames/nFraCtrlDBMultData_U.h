#pragma once
// The multi-data frame: a text or memo field holds a whole configuration component in its
// component text form. The user picks the class from the definition's type list (classes built
// in or offered by plug-in libraries), and edits the raw text ("Editar") or the properties,
// one property frame each ("Mult."). Only classes of the type list are ever created from a
// field's text, and only type-list entries load libraries.
//
//   auto* Fra = new TnFraCtrlDBMultData(Form);
//   Fra->SetParent(Caixa);
//   Fra->SetDataSource(dsConfig);
//   Fra->SetarField(QStringLiteral("CONFIG"));  // its definition's NomesValores lists the types
#include <QString>
#include <memory>
#include <vector>

#include "core/nTipos.h"
#include "frames/nFraCtrlDB_U.h"

class TnClassInfo;
class TnPageControl;
class TTabSheet;
class TnFraCtrlNDComboBox;
class TnFraCtrlNDEdit;
class TnButton;
class TDBSynEdit;
class TSynDfmSyn;
class TStringList;
class TStrings;

// Fills AList with property names; AIsIgnore: they are left out (else the only ones shown);
// AListIsFull: they are dotted paths.
using TOnGetIgnoreList = TEvent<void(TObject* Sender, TStrings* AList, bool& AIsIgnore, bool& AListIsFull)>;
// May replace the class to create, or create the component itself.
using TOnCreateClientClass = TEvent<void(TObject* Sender, TClass& AClass, TComponent*& AComp)>;

class TnFraCtrlDBMultData : public TnFraMultiText {
    TARNEX_CLASS(TnFraCtrlDBMultData, TnFraMultiText)
public:
    explicit TnFraCtrlDBMultData(TComponent* AOwner = nullptr);
    // Frees the edited component, then unregisters the plug-in classes and unloads their libraries.
    ~TnFraCtrlDBMultData() override;

    TWinControl* GetControl() const override;
    TField* Field() const override;
    TDataSource* DataSource() const override;
    void SetDataSource(TDataSource* Value) override;
    using TnFraControle::SetarField;
    void SetarField(TField* AField) override;
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    // The editor's set-up, then the type list.
    void Configurar() override;
    // The multi-line rule; then a frame of 122 or less is made 195 high.
    void ConfigurarAltura(Integer AAlturaFixos, Integer AQuantidade, Integer ADisponivel) override;

    // Property frames back into the object / removed / built for ClientClass.
    virtual void GravarPropriedades();
    virtual void LimparPropriedades();
    virtual void MontarPropriedades();
    // The type list, once per frame.
    void ConfigurarTipos();

    TnClassInfo* ClientClassInfo() const { return FClientClassInfo.get(); }
    TComponent* ClientClass() const { return FClientClass.get(); }
    // The class names of the type list, in order, and each one's class and library.
    QStringList Tipos() const;
    const TDataDllInfo* TipoInfo(const QString& ANome) const;

    TOnGetIgnoreList OnGetIgnoreList;
    TOnCreateClientClass OnCreateClientClass;

    // Handlers (public for the tests, as the form resource binds them).
    void nFraCtrlNDComboBoxTiposnComboBoxChange(TObject* Sender);
    // Only for a plug-in definition: "Pasta inválida! ..." without an existing folder, else its
    // Gerar(folder, True).
    void btnGerarClick(TObject* Sender);
    void nPageControlChange(TObject* Sender);
    // One notch (120) scrolls the box 20 pixels; positive: up.
    virtual void nDBScrollBoxMouseWheel(TObject* Sender, Integer AWheelDelta);
    void nDBScrollBoxLoadData(TObject* Sender, const QString& AText, bool& ALoaded);
    void nDBScrollBoxSaveData(TObject* Sender, QString& AText);
    void nDBScrollBoxSetReadOnly(TObject* Sender, bool AValue);

    TnPageControl* nPageControl = nullptr;
    TTabSheet* TabSheetConfig = nullptr;
    TTabSheet* TabSheetSynEdit = nullptr;
    TTabSheet* TabSheetMulti = nullptr;
    TnFraCtrlNDComboBox* nFraCtrlNDComboBoxTipos = nullptr;
    TnFraCtrlNDEdit* nFraCtrlNDEditGerar = nullptr;
    TnButton* btnGerar = nullptr;
    TDBSynEdit* DBSynEdit = nullptr;
    TSynDfmSyn* SynDfmSyn = nullptr;
    TnDBScrollBox* nDBScrollBox = nullptr;

protected:
    // FList and its sense from the edited object when it is a plug-in definition (else empty,
    // ignoring, unqualified).
    void ListaDoCliente();
    void DoGetIgnoreList(TStrings* AList, bool& AIsIgnore, bool& AListIsFull);
    void DoCreateClientClass(TClass& AClass, TComponent*& AComp);
    // Frees the edited component and its class info.
    void LiberarCliente();

    std::unique_ptr<TStringList> FList;
    bool FListIsFull = false;
    bool FIsIgnore = true;
    std::unique_ptr<TnClassInfo> FClientClassInfo;
    std::unique_ptr<TComponent> FClientClass;
    Integer FMontagens = 0;  // editors built, to tell whether a reload built them

private:
    struct TTipo {
        QString Nome;
        std::unique_ptr<TDataDllInfo> Info;
        bool Registrada = false;  // registered here (a plug-in's class)
    };
    const TTipo* AcharTipo(const QString& ANome) const;
    // The type's class: the registry's, else the plug-in "<name without its first letter>.dll".
    void CarregarTipo(TTipo& ATipo);
    void MostrarTipo(const QString& ANome);
    QString TextoCampo() const;

    class TFiltroRoda;
    std::unique_ptr<TFiltroRoda> FRoda;
    Integer FRestoRoda = 0;
    std::vector<TTipo> FTipos;
    bool FConfig = false;
    Integer FEditCount = 0;
    bool FMostrandoTipo = false;
};

class TnInspetor;
class TnInspetorItem;

// The same, the properties in an inspector tree: a row per property, string lists multi-line,
// collections one item at a time; FList names rows to hide (dotted paths).
class TnFraCtrlDBMultDataJvInspector : public TnFraCtrlDBMultData {
    TARNEX_CLASS(TnFraCtrlDBMultDataJvInspector, TnFraCtrlDBMultData)
public:
    // Registers the string-list and collection items with the inspector.
    explicit TnFraCtrlDBMultDataJvInspector(TComponent* AOwner = nullptr);
    ~TnFraCtrlDBMultDataJvInspector() override;
    // The inspector writes values as they are edited.
    void GravarPropriedades() override {}
    void LimparPropriedades() override;
    void MontarPropriedades() override;
    // The inspector scrolls itself.
    void nDBScrollBoxMouseWheel(TObject* Sender, Integer AWheelDelta) override;
    void JvInspectorAfterItemCreate(TObject* Sender, TnInspetorItem* AItem);

    TnInspetor* JvInspector = nullptr;
};
