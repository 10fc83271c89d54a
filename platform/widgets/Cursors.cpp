/*
 * Translates cursor numbers to their identifiers and back, both directions searching the one table
 * CursorNames through IntToIdent and IdentToInt.
 */
#include "platform/widgets/Cursors.h"

#include "platform/classes/TypeInfo.h"

namespace {
// Both lookups read this table, so an entry added here works in both directions; each constant is
// paired with its own spelling.
constexpr rtl::TIdentMapEntry CursorNames[] = {
    {crDefault, "crDefault"},     {crNone, "crNone"},           {crArrow, "crArrow"},
    {crCross, "crCross"},         {crIBeam, "crIBeam"},         {crSizeNESW, "crSizeNESW"},
    {crSizeNS, "crSizeNS"},       {crSizeNWSE, "crSizeNWSE"},   {crSizeWE, "crSizeWE"},
    {crUpArrow, "crUpArrow"},     {crHourGlass, "crHourGlass"}, {crDrag, "crDrag"},
    {crNoDrop, "crNoDrop"},       {crHSplit, "crHSplit"},       {crVSplit, "crVSplit"},
    {crMultiDrag, "crMultiDrag"}, {crSQLWait, "crSQLWait"},     {crNo, "crNo"},
    {crAppStart, "crAppStart"},   {crHelp, "crHelp"},           {crHandPoint, "crHandPoint"},
    {crSizeAll, "crSizeAll"},
};
}  // namespace

namespace rtl {

// The lookup's own result is passed on to the caller.
bool CursorToIdent(Integer Cursor, QString& Ident) {
    return IntToIdent(Cursor, Ident, CursorNames);
}

bool IdentToCursor(const QString& Ident, Integer& Cursor) {
    return IdentToInt(Ident, Cursor, CursorNames);
}

}  // namespace rtl
