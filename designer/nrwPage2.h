#pragma once
// TfrmnrwDesign: the Page Designer tool window of the design surface. So far the parts the
// surface reads when placing: the tools (one exclusive group, the pointer down at start), the
// field, parameter and variable lists (multi-select), the automatic caption box and the function
// box. The surface tells it the selection through the hooks, which do nothing yet.
//
//   auto* D = new TfrmnrwDesign(Owner);
//   Layout.SetDesignerForm(D);
//   Layout.SetDesigner(nrwDesignerShow);
//   D->cmdLabel->Click();                 // the next click on the page places a label
#include <QString>
#include <array>

#include "platform/classes/TypeInfo.h"
#include "platform/widgets/Forms.h"

class TCheckBox;
class TComboBox;
class TListBox;
class TSpeedButton;
class TnrwControl;

class TfrmnrwDesign : public TForm {
    TARNEX_CLASS(TfrmnrwDesign, TForm)
public:
    static constexpr int ToolCount = 14;

    explicit TfrmnrwDesign(TComponent* AOwner = nullptr);
    ~TfrmnrwDesign() override;

    // The armed tool (a tool button), none for the pointer.
    TObject* PlaceSender = nullptr;

    // Selection hooks: filled in with the window's property page.
    void SetSelectedCount(int Value) { fSelectedCount = Value; }
    int SelectedCount() const { return fSelectedCount; }
    void SetSelectedObject(TnrwControl* Value) { fSelectedObject = Value; }
    TnrwControl* SelectedObject() const { return fSelectedObject; }
    void LoadNames() {}
    void LoadSections() {}
    // The page of the main notebook shown (0 sections, 1 tools, 2 values); the notebook comes
    // with the property page.
    int MainPage = 0;

    TSpeedButton* cmdPointer = nullptr;
    TSpeedButton* cmdLabel = nullptr;
    TSpeedButton* cmdMemo = nullptr;
    TSpeedButton* cmdRectangle = nullptr;
    TSpeedButton* cmdCircle = nullptr;
    TSpeedButton* cmdHorzLine = nullptr;
    TSpeedButton* cmdVertLine = nullptr;
    TSpeedButton* cmdImage = nullptr;
    TSpeedButton* cmdDate = nullptr;
    TSpeedButton* cmdTime = nullptr;
    TSpeedButton* cmdPageNo = nullptr;
    TSpeedButton* cmdPageCount = nullptr;
    TSpeedButton* cmdGrafico = nullptr;
    TSpeedButton* cmdBarCode = nullptr;
    TSpeedButton* cmdRichEditor = nullptr;
    TListBox* lstFields = nullptr;
    TListBox* lstParams = nullptr;
    TListBox* lstVars = nullptr;
    TCheckBox* chkCaption = nullptr;
    TComboBox* cmbCalculate = nullptr;

    // The 14 tools in the window's order.
    std::array<TSpeedButton*, ToolCount> Tools() const;

private:
    void ToolClick(TObject* Sender);
    int fSelectedCount = -1;
    TnrwControl* fSelectedObject = nullptr;
};
