#include "platform/rtl/EditMask.h"

#include <cstddef>

#include "platform/rtl/FormatSettings.h"

namespace {
using TPosition = TEditMaskLayout::TPosition;

bool IsInputChar(QChar C) {
    return QStringView(u"LlAaCc09#").contains(C);
}

// The characters of Text at the input positions.
QString InputsOf(const TEditMaskLayout& Layout, const QString& Text) {
    QString Result;
    for (std::size_t I = 0; I < Layout.Positions.size(); ++I) {
        if (Layout.Positions[I].Input) {
            Result +=
                I < static_cast<std::size_t>(Text.size()) ? Text.at(static_cast<qsizetype>(I)) : Layout.Blank;
        }
    }
    return Result;
}

// Inputs placed in the input positions (from the end with "!"), literals between, Blank in the
// positions left over.
QString LayoutInputs(const TEditMaskLayout& Layout, const QString& Inputs, QChar Blank) {
    const auto& Positions = Layout.Positions;
    QString Result(static_cast<qsizetype>(Positions.size()), Blank);
    if (!Layout.Reverse) {
        qsizetype Next = 0;
        for (std::size_t I = 0; I < Positions.size(); ++I) {
            if (!Positions[I].Input) {
                Result[static_cast<qsizetype>(I)] = Positions[I].Char;
            } else if (Next < Inputs.size()) {
                Result[static_cast<qsizetype>(I)] = Inputs.at(Next++);
            }
        }
    } else {
        qsizetype Next = Inputs.size() - 1;
        for (std::size_t I = Positions.size(); I-- > 0;) {
            if (!Positions[I].Input) {
                Result[static_cast<qsizetype>(I)] = Positions[I].Char;
            } else if (Next >= 0) {
                Result[static_cast<qsizetype>(I)] = Inputs.at(Next--);
            }
        }
    }
    return Result;
}

// Value that holds the literals already, brought to the mask's length: a literal of the mask
// that Value does not have at its place is put in.
QString PadLiterals(const TEditMaskLayout& Layout, const QString& Value, QChar Blank) {
    QString Result;
    Result.reserve(static_cast<qsizetype>(Layout.Positions.size()));
    qsizetype Next = 0;
    for (const TPosition& Pos : Layout.Positions) {
        if (!Pos.Input) {
            if (Next < Value.size() && Value.at(Next) == Pos.Char) {
                ++Next;
            }
            Result += Pos.Char;
        } else {
            Result += Next < Value.size() ? Value.at(Next++) : Blank;
        }
    }
    return Result;
}

QString TextOf(const TEditMaskLayout& Layout, const QString& EditText) {
    QString Inputs = InputsOf(Layout, EditText);
    if (Layout.Reverse) {
        qsizetype Start = 0;
        while (Start < Inputs.size() && Inputs.at(Start) == Layout.Blank) {
            ++Start;
        }
        Inputs.remove(0, Start);
    } else {
        qsizetype End = Inputs.size();
        while (End > 0 && Inputs.at(End - 1) == Layout.Blank) {
            --End;
        }
        Inputs.truncate(End);
    }
    if (Layout.Blank != u' ') {
        Inputs.replace(Layout.Blank, u' ');
    }
    return Layout.Save ? LayoutInputs(Layout, Inputs, u' ') : Inputs;
}

}  // namespace

namespace rtl {
TEditMaskLayout ParseEditMask(const QString& EditMask) {
    TEditMaskLayout Layout;
    const qsizetype N = EditMask.size();
    // The mask ends at the first ";" among the last four characters that no "\" escapes.
    qsizetype End = N;
    for (qsizetype I = 0; I < N; ++I) {
        const QChar C = EditMask.at(I);
        if (C == u'\\') {
            ++I;
        } else if (C == u';' && N >= 4 && I >= N - 4) {
            End = I;
            break;
        }
    }
    if (End < N) {
        Layout.Save = !(End + 1 < N && EditMask.at(End + 1) == u'0');
        const qsizetype Second = EditMask.indexOf(u';', End + 1);
        if (Second >= 0 && Second + 1 < N) {
            Layout.Blank = EditMask.at(Second + 1);
        }
    }
    Layout.Positions.reserve(static_cast<std::size_t>(End));
    const TFormatSettings& Settings = rtl::FormatSettings();
    TEditMaskLayout::TCase Case = TEditMaskLayout::caNone;
    for (qsizetype I = 0; I < End; ++I) {
        const QChar C = EditMask.at(I);
        TPosition Pos;
        if (C == u'\\') {
            if (++I >= End) {
                break;
            }
            Pos.Char = EditMask.at(I);
        } else if (C == u'!') {
            Layout.Reverse = true;
            continue;
        } else if (C == u'<') {
            if (I + 1 < End && EditMask.at(I + 1) == u'>') {
                Case = TEditMaskLayout::caNone;
                ++I;
            } else {
                Case = TEditMaskLayout::caLower;
            }
            continue;
        } else if (C == u'>') {
            Case = TEditMaskLayout::caUpper;
            continue;
        } else if (C == u':') {
            Pos.Char = Settings.TimeSeparator;
        } else if (C == u'/') {
            Pos.Char = Settings.DateSeparator;
        } else if (C == u'_') {
            Pos.Char = u' ';
        } else if (IsInputChar(C)) {
            Pos.Char = C;
            Pos.Input = true;
            Pos.Case = Case;
        } else {
            Pos.Char = C;
        }
        Layout.Positions.push_back(Pos);
    }
    return Layout;
}

QString FormatMaskText(const QString& EditMask, const QString& Value) {
    const TEditMaskLayout Layout = ParseEditMask(EditMask);
    if (Layout.Positions.empty()) {
        return Value;
    }
    return FormatMaskLayout(Layout, Value, u' ');
}

QString FormatMaskLayout(const TEditMaskLayout& Layout, const QString& Value, QChar Blank) {
    return Layout.Save ? PadLiterals(Layout, Value, Blank) : LayoutInputs(Layout, Value, Blank);
}

QString MaskEditTextToText(const TEditMaskLayout& Layout, const QString& EditText) {
    return TextOf(Layout, EditText);
}

bool MaskGetMaskSave(const QString& EditMask) {
    return ParseEditMask(EditMask).Save;
}

QChar MaskGetMaskBlank(const QString& EditMask) {
    return ParseEditMask(EditMask).Blank;
}
}  // namespace rtl
