/*
 * Turns an item record into the stream ranges it refers to, choosing the layout to read from the
 * type byte.
 */
#include "viewer/nrwRecords.h"

namespace nrwRecords {
// Out entries past the returned count are left as they were, so read only that many. Starts and
// lengths are handed over as stored.
int PayloadsOf(const TnrwItemRecord& Item, TnrwPayload (&Out)[2]) {
    switch (Item.ItemTypeByte()) {
        case nrwItemLabel:
            Out[0] = {Item.LabelStart(), Item.LabelLength()};
            return 1;
        case nrwItemFont:
        case nrwItemBarcodeFont:
            Out[0] = {Item.FontStart(), Item.FontLength()};
            return 1;
        case nrwItemAngle:
            Out[0] = {Item.AngleStart(), Item.AngleLength()};
            return 1;
        case nrwItemImage:
        case nrwItemBarcode:
        case nrwItemGrafico:
            Out[0] = {Item.ImageStart(), Item.ImageLength()};
            return 1;
        case nrwItemCaption:
            Out[0] = {Item.CaptionStart(), Item.CaptionLength()};
            Out[1] = {Item.AtributosStart(), Item.AtributosLength()};
            return 2;
        case nrwItemRichText:
            Out[0] = {Item.RichTextImageStart(), Item.RichTextImageLength()};
            return 1;
        case nrwItemTextRichText:
            Out[0] = {Item.TextRichTextTextStart(), Item.TextRichTextTextLength()};
            return 1;
        case nrwItemCertificateInfo:
            Out[0] = {Item.CertificateStart(), Item.CertificateLengt()};
            return 1;
        // Shapes end here with no payload, and so does a type byte outside the enumeration, which
        // is why the raw byte is switched on.
        default:
            return 0;
    }
}
}  // namespace nrwRecords
