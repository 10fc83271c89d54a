/*
 * Keeps two lists in step: the combo box's items, with their swatches and names, and FColors,
 * where the colour at a position belongs to the item at the same position. SetColorStyle empties
 * and refills both through AddColor, and selecting or reading a colour goes by that shared index.
 * Code that adds, removes or sorts items without AddColor would break the pairing.
 */
#include "platform/widgets/ColorBox.h"

#include <QComboBox>
#include <QPixmap>


namespace {
struct TCorNomeada {
    TColor Cor;
    const char* Nome;
    const char* Bonito;
};

constexpr TCorNomeada Padrao[] = {
    {clBlack, "clBlack", "Black"},   {clMaroon, "clMaroon", "Maroon"},   {clGreen, "clGreen", "Green"},
    {clOlive, "clOlive", "Olive"},   {clNavy, "clNavy", "Navy"},         {clPurple, "clPurple", "Purple"},
    {clTeal, "clTeal", "Teal"},      {clGray, "clGray", "Gray"},         {clSilver, "clSilver", "Silver"},
    {clRed, "clRed", "Red"},         {clLime, "clLime", "Lime"},         {clYellow, "clYellow", "Yellow"},
    {clBlue, "clBlue", "Blue"},      {clFuchsia, "clFuchsia", "Fuchsia"}, {clAqua, "clAqua", "Aqua"},
    {clWhite, "clWhite", "White"},
};

constexpr TCorNomeada Estendidas[] = {
    {clMoneyGreen, "clMoneyGreen", "Money Green"},
    {clSkyBlue, "clSkyBlue", "Sky Blue"},
    {clCream, "clCream", "Cream"},
    {clMedGray, "clMedGray", "Medium Gray"},
};
}  // namespace

TARNEX_IMPLEMENT_CLASS(TColorBox) {}

TColorBox::TColorBox(TComponent* AOwner) : TComboBox(AOwner) {
    SetStyle(csDropDownList);
    SetColorStyle({cbStandardColors, cbExtendedColors, cbSystemColors});
}

void TColorBox::AddColor(TColor Color, const QString& Name) {
    QPixmap Amostra(12, 12);
    // clNone is no paintable colour, so its swatch is white.
    Amostra.fill(rtl::ColorToQColor(Color == clNone ? clWhite : Color, clWhite));
    ComboBox()->addItem(QIcon(Amostra), Name);
    FColors.push_back(Color);
}

void TColorBox::SetColorStyle(TColorBoxStyles Value) {
    // Read before the lists are emptied. TinhaSelecao is kept apart because Selected returns
    // FNoneColorColor both for that item and for no selection.
    const TColor Antes = Selected();
    const bool TinhaSelecao = ItemIndex() >= 0;
    FColorStyle = Value;
    ComboBox()->clear();
    FColors.clear();
    const bool Bonito = Value.Contains(cbPrettyNames);
    auto Nome = [Bonito](const TCorNomeada& C) { return QString::fromLatin1(Bonito ? C.Bonito : C.Nome); };
    if (Value.Contains(cbIncludeDefault)) {
        AddColor(FDefaultColorColor, Bonito ? QStringLiteral("Default") : QStringLiteral("clDefault"));
    }
    if (Value.Contains(cbIncludeNone)) {
        AddColor(FNoneColorColor, Bonito ? QStringLiteral("None") : QStringLiteral("clNone"));
    }
    if (Value.Contains(cbStandardColors)) {
        for (const TCorNomeada& C : Padrao) {
            AddColor(C.Cor, Nome(C));
        }
    }
    if (Value.Contains(cbExtendedColors)) {
        for (const TCorNomeada& C : Estendidas) {
            AddColor(C.Cor, Nome(C));
        }
    }
    if (TinhaSelecao) {
        // A colour the new style no longer lists comes back as a custom item at the end.
        SetSelected(Antes);
    }
}

TColor TColorBox::Selected() const {
    const Integer I = ItemIndex();
    return I >= 0 && I < ColorCount() ? FColors[static_cast<size_t>(I)] : FNoneColorColor;
}

void TColorBox::SetSelected(TColor Value) {
    // The first match wins: with cbIncludeDefault listed and the default black, selecting clBlack
    // picks item 0, not the later "clBlack".
    for (Integer I = 0; I < ColorCount(); ++I) {
        if (FColors[static_cast<size_t>(I)] == Value) {
            SetItemIndex(I);
            return;
        }
    }
    // The unsigned cast keeps a minus sign out of the name: 0x0012ABCD gives "$0012ABCD".
    AddColor(Value, QStringLiteral("$%1").arg(static_cast<quint32>(Value), 8, 16, QLatin1Char('0')).toUpper());
    SetItemIndex(ColorCount() - 1);
}

TColor TColorBox::Colors(Integer Index) const {
    return Index >= 0 && Index < ColorCount() ? FColors[static_cast<size_t>(Index)] : clNone;
}

QString TColorBox::ColorNames(Integer Index) const {
    return Index >= 0 && Index < ColorCount() ? ComboBox()->itemText(Index) : QString();
}
