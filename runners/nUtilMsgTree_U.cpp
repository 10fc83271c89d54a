/*
 * Turns a message tree into XML and, from that XML, into an indented log. GetXml walks the nodes
 * through EscreverNo and keeps its result in FDOC, which SaveToFile later writes out.
 * GetTextoFormatado does not read the tree itself: it calls GetXml and parses the answer, so it
 * replaces FDOC as well.
 */
#include "runners/nUtilMsgTree_U.h"

#include <QFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include "core/nUtil/Utilitarios.h"
#include "platform/rtl/Exceptions.h"
#include "platform/widgets/ComCtrls.h"

namespace {

TnTreeViewToXML* Instancia = nullptr;

// Siblings are taken by the loop and children by recursion, so the call depth follows the depth of
// the tree. Each element is closed only after its children are written, which is what nests them.
void EscreverNo(QXmlStreamWriter& W, const TTreeNode* No) {
    for (; No != nullptr; No = No->getNextSibling()) {
        W.writeStartElement(QStringLiteral("Mensagem"));
        W.writeAttribute(QStringLiteral("Texto"), No->Text());
        W.writeAttribute(QStringLiteral("NodeLevel"), QString::number(No->Level()));
        W.writeAttribute(QStringLiteral("Index"), QString::number(No->Index()));
        W.writeAttribute(QStringLiteral("ImageIndex"), QString::number(No->ImageIndex()));
        EscreverNo(W, No->getFirstChild());
        W.writeEndElement();
    }
}

}  // namespace

QString TnTreeViewToXML::PalavraTipo(const QString& AImageIndex) {
    if (AImageIndex == u"39") {
        return QStringLiteral("Confirmação");
    }
    if (AImageIndex == u"9") {
        return QStringLiteral("Erro");
    }
    if (AImageIndex == u"95") {
        return QStringLiteral("Informação");
    }
    return QString();
}

QString TnTreeViewToXML::GetXml(TTreeView* Tree) {
    QString Texto;
    QXmlStreamWriter W(&Texto);
    // The declaration is replaced below up to the first line break, and auto-formatting is what
    // puts that break there.
    W.setAutoFormatting(true);
    W.writeStartDocument(QStringLiteral("1.0"));
    W.writeStartElement(QStringLiteral("Treeview"));
    // A null tree still gives a valid document, with an empty root.
    if (Tree != nullptr) {
        EscreverNo(W, Tree->Items()->GetFirstNode());
    }
    W.writeEndElement();
    W.writeEndDocument();
    // the declaration names the encoding the document is saved in
    Texto.replace(0, Texto.indexOf(u'\n'), QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    FDOC = Texto;
    return Texto;
}

QString TnTreeViewToXML::GetTextoFormatado(TTreeView* Tree) {
    const QString Xml = GetXml(Tree);
    if (Xml.trimmed().isEmpty()) {
        return QString();
    }
    QString Saida;
    QXmlStreamReader R(Xml);
    // Starts at -1 so that the root becomes level 0 without tabs; a top message is then level 1
    // with two tabs, and its child level 2 with four.
    int Nivel = -1;
    while (!R.atEnd()) {
        const auto Token = R.readNext();
        if (Token == QXmlStreamReader::StartElement) {
            ++Nivel;
            Saida += QString(Nivel * 2, u'\t');
            if (R.name() == u"Mensagem") {
                const auto A = R.attributes();
                Saida += PalavraTipo(A.value(QStringLiteral("ImageIndex")).toString()) +
                         QStringLiteral(": ") + A.value(QStringLiteral("Texto")).toString();
            }
            Saida += QStringLiteral("\r\n");
        } else if (Token == QXmlStreamReader::EndElement) {
            --Nivel;
        }
    }
    // The reader also reports its end after a parse error, so the loop stops either way and only
    // this test tells the two apart.
    if (R.hasError()) {
        throw Exception(QStringLiteral("XML da árvore de mensagens inválido: ") + R.errorString());
    }
    return Saida;
}

void TnTreeViewToXML::SaveToFile(const QString& fn) const {
    QFile F(fn);
    if (!F.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        throw EInOutError(
            QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(fn, F.errorString()));
    }
    F.write(FDOC.toUtf8());
}

namespace nUtilMsgTree_U {

TnTreeViewToXML* PegarTreeViewToXML() {
    return Instancia != nullptr ? Instancia : nUtil::CriarUtilitario(Instancia);
}

}  // namespace nUtilMsgTree_U
