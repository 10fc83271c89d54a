#pragma once
// TnTreeViewToXML: a message tree as XML ("Treeview" root, one nested "Mensagem" element per
// node with "Texto", "NodeLevel", "Index", "ImageIndex") and as indented text, the output log of
// a process. One writer serves the whole process (PegarTreeViewToXML).
//
//   const QString Xml = nUtilMsgTree_U::PegarTreeViewToXML()->GetXml(Tree);
//   const QString Log = nUtilMsgTree_U::PegarTreeViewToXML()->GetTextoFormatado(Tree);
//   // "\r\n" "\t\tErro: a\r\n" "\t\t\t\t: b\r\n"
#include <QString>

#include "platform/classes/Object.h"

class TTreeView;

class TnTreeViewToXML : public TObject {
public:
    TnTreeViewToXML() = default;
    ~TnTreeViewToXML() override = default;
    const char* ClassName() const override { return "TnTreeViewToXML"; }

    // A new document from the tree (UTF-8, indented), kept for SaveToFile; its text.
    QString GetXml(TTreeView* Tree);
    // The XML of GetXml read back: one line per element, two tabs per level, the kind word of
    // the image, ": " and the text ("Treeview" gives an empty line), each ended by CR LF.
    QString GetTextoFormatado(TTreeView* Tree);
    // Writes the document of the last GetXml (UTF-8); an empty document before any GetXml.
    void SaveToFile(const QString& fn) const;

    // "Confirmação" (39), "Erro" (9), "Informação" (95), else empty.
    static QString PalavraTipo(const QString& AImageIndex);

private:
    QString FDOC;
};

namespace nUtilMsgTree_U {
// The process-wide writer, created on first use and released with the utilities.
TnTreeViewToXML* PegarTreeViewToXML();
}  // namespace nUtilMsgTree_U
