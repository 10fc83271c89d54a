#pragma once
// Component streams in text form, and conversion between the text and binary forms.
//
//   object DataModel: TnpqModel          "inherited " / "inline " for prefixed records
//     Display.FormatDate = 'ddddd'       one "Name = value" line per entry, two blanks per level
//     Items = <                          collections; "item [n]" when the item has an order
//       item
//         Caption = 'a'
//       end>
//     Lines.Strings = (                  lists, ")" right after the last value
//       'one'
//       'two')
//     Data = {                           binary data, 64 hexadecimal digits a line
//       0A0B0C}
//     Style = [fsBold, fsItalic]         sets
//     object TChild                      children, unnamed here
//     end
//   end
//
// Lines end in CR LF. Strings are apostrophe pieces of printable ASCII with "#" and the decimal
// UTF-16 code for any other character ('D'#39'Avila'); a string over 64 characters starts on a
// new line one level deeper and continues every 64 characters on a new line, the broken lines
// ending in " +". Floats use "." and the shortest digits that read back to the same double (at
// most 17 significant), with no decimal point when whole and an exponent ("1E-18", "1.5E20")
// below 1E-4 or from 1E18 on; singles end in "s" (shortest digits of the single), dates in "d",
// currencies in "c" after their value in ten-thousandths ("15000c" is 1.5), as the platform
// writes them. The text is plain ASCII, or UTF-8 after a byte-order mark when a name or
// identifier holds another character. Non-finite floats have no text form (EReadError).
//
// The reader accepts that and what the platform's parser accepts besides: '' inside quotes,
// "#$hex" codes, "$hex" integers, exponents, "+" joins anywhere between strings; text without a
// byte-order mark is read as Windows-1252. Errors raise EParserError "<message> na linha <n>".
#include <QByteArray>

#include "platform/classes/Filer.h"
#include "platform/classes/Stream.h"

TARNEX_DECLARE_EXCEPTION(EParserError, EReadError)

namespace rtl {
enum TStreamOriginalFormat { sofUnknown, sofBinary, sofText, sofUTF8Text };

// The form of the stream at its position ("TPF0", or a text whose first word is object,
// inherited or inline, optionally after a UTF-8 byte-order mark); the position is kept.
TStreamOriginalFormat TestStreamFormat(TStream& Stream);

// Converts one component stream from Input's position and writes the result at Output's
// position; Input is left after what was converted. Nothing is written when the input is bad.
void ObjectBinaryToText(TStream& Input, TStream& Output, int MaxDepth = DefaultMaxStreamDepth);
void ObjectTextToBinary(TStream& Input, TStream& Output, int MaxDepth = DefaultMaxStreamDepth);

// Text form of Instance (against Ancestor) at Stream's position.
void WriteComponentText(TStream& Stream, TComponent* Instance, TComponent* Ancestor = nullptr);
// Reads the text form at Stream's position, as ReadComponent reads the binary form.
TComponent* ReadComponentText(TStream& Stream, TComponent* Instance = nullptr, const TReadOptions& Options = {});

// The float texts of the text form.
QByteArray FloatToStreamText(double Value);
QByteArray SingleToStreamText(Single Value);
}  // namespace rtl
