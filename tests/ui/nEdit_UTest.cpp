// TnEdit: the alignment reaches the edit without touching its text, and is published.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "platform/classes/TypeInfo.h"
#include "ui/nEdit_U.h"

namespace {

TEST(nEdit, AlignmentSetsTheTextAlignmentAndKeepsTextAndSelection) {
    TnEdit Edit;
    EXPECT_EQ(Edit.Alignment(), taLeftJustify);
    // The mask leaves out the vertical flag, which a QLineEdit also carries by default.
    EXPECT_EQ(Edit.LineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    Edit.SetText("12.345,67");
    // Three characters from position 3 of "12.345,67" are "345", the selection every change of
    // alignment must keep.
    Edit.LineEdit()->setSelection(3, 3);
    struct TCaso {
        TAlignment Valor;
        Qt::Alignment Qt;
    };
    // Left comes last, so that it is a real change back from the centre and not just the starting
    // value.
    const TCaso Casos[] = {
        {taRightJustify, Qt::AlignRight}, {taCenter, Qt::AlignHCenter}, {taLeftJustify, Qt::AlignLeft}};
    for (const TCaso& C : Casos) {
        Edit.SetAlignment(C.Valor);
        EXPECT_EQ(Edit.Alignment(), C.Valor);
        EXPECT_EQ(Edit.LineEdit()->alignment() & Qt::AlignHorizontal_Mask, C.Qt) << static_cast<int>(C.Valor);
        EXPECT_EQ(Edit.Text().toStdString(), "12.345,67");
        EXPECT_EQ(Edit.LineEdit()->selectedText().toStdString(), "345");
    }
}

TEST(nEdit, AlignmentIsPublishedWithLeftAsDefault) {
    TnEdit Edit;
    // Goes through the published property by name, with the enum value as text, and must reach the
    // line edit just as SetAlignment does.
    rtl::SetPropValue(&Edit, "Alignment", QStringLiteral("taRightJustify"));
    EXPECT_EQ(Edit.Alignment(), taRightJustify);
    EXPECT_EQ(Edit.LineEdit()->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(rtl::GetPropValue(&Edit, "Alignment").toString().toStdString(), "taRightJustify");
}

}  // namespace
