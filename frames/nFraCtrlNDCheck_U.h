#pragma once
// Unbound frames of hierarchical and yes/no values.
//
// TnFraCtrlNDCheckTreeView: a tree built from the definition's NomesValores, where the leading
// "*" of a name give its depth ("*Contas=1", "**Ativo=2"); the text is the checked nodes' values
// joined by ";" in index order, or, without check boxes, the selected node's value.
// TnFraCtrlNDCheckBox: one check box holding the field's caption; the text is "1" or "0".
#include <memory>
#include <vector>

#include "frames/nFraControle_U.h"

class TnCheckTreeView;
class TnCheckBox;
class TTreeNode;
class TPopupMenu;
class TMenuItem;

class TnFraCtrlNDCheckTreeView : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDCheckTreeView, TnFraCtrlND)
public:
    explicit TnFraCtrlNDCheckTreeView(TComponent* AOwner = nullptr);
    ~TnFraCtrlNDCheckTreeView() override;
    TWinControl* GetControl() const override;
    // The tree rebuilt from the definition.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    // Every node unchecked.
    void Clear() override;
    // Every node checked.
    void SelectAll();
    void SelecionarTudo() override { SelectAll(); }
    // The tree's OnCheckChange: after each check the user makes.
    void SetControlOnChange(const TNotifyEvent& Value) override;
    TNotifyEvent ControlOnChange() const override;
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;
    // A node named ANome as the last child of ANodePai (nil: top level), its value appended:
    // callers add nodes in index order.
    TTreeNode* AddValorNomes(const QString& AValor, const QString& ANome, TTreeNode* ANodePai = nullptr);
    void ClearItems();
    void CheckAll();
    // Each node inverted alone.
    void InverterSelecao();
    bool IsChecked(TTreeNode* Node) const;
    void SetChecked(TTreeNode* Node, bool Value);
    // The node's value; empty for a node without one.
    QString GetValue(TTreeNode* Node) const;
    // The unchecked values; writing leaves exactly the listed values' nodes unchecked.
    QString UnChecked() const;
    void SetUnChecked(const QString& Value);
    TStringList* Valores() const { return FValores.get(); }
    void SetValores(TStrings* Value);

    TnCheckTreeView* nCheckTreeView = nullptr;
    TPopupMenu* PopupMenu = nullptr;
    TMenuItem* MarcarTodos1 = nullptr;
    TMenuItem* DesmarcarTodos1 = nullptr;
    TMenuItem* InverterSeleo1 = nullptr;

protected:
    QString GetFrameText() const override;
    // One part also selects its node; only values are matched, and nothing cascades.
    void SetFrameText(const QString& Value) override;

private:
    QString Juntar(bool Marcados) const;
    // The nodes of the values of a ";" text, unmatched parts left out.
    std::vector<TTreeNode*> NosDe(const QString& Texto, const std::vector<TTreeNode*>& Nos) const;
    void SemCascata(const std::function<void()>& Acao);
    // Values in node order: FValores[i] is the value of the i-th node.
    std::unique_ptr<TStringList> FValores;
    bool FSempreValores = false;
};

class TnFraCtrlNDCheckBox : public TnFraCtrlND {
    TARNEX_CLASS(TnFraCtrlNDCheckBox, TnFraCtrlND)
public:
    explicit TnFraCtrlNDCheckBox(TComponent* AOwner = nullptr);
    TWinControl* GetControl() const override;
    // The caption moves from the label into the box.
    void Configurar() override;
    void Alinhar(Integer ALabelWidth) override;
    void Clear() override;
    // Changes nothing.
    void SelectAll() {}
    void SetControlOnChange(const TNotifyEvent& Value) override { FOnChange = Value; }
    TNotifyEvent ControlOnChange() const override { return FOnChange; }
    bool ReadOnly() const override;
    void SetReadOnly(bool Value) override;

    TnCheckBox* nCheckBox = nullptr;

protected:
    QString GetFrameText() const override;
    // Checked exactly for "1"; a change runs the click handler, as a user's click.
    void SetFrameText(const QString& Value) override;

private:
    // The change event, the change expressions and the balloon.
    void nCheckBoxClick(TObject* Sender);
    TNotifyEvent FOnChange;
};
