// The message tree as XML (root, nesting, attribute order, read back) and as indented text with
// the kind words, and the process-wide writer.
#include <gtest/gtest.h>

#include <QXmlStreamReader>

#include "platform/widgets/ComCtrls.h"
#include "runners/nUtilMsgTree_U.h"
#include "tests/support/TestUtil.h"

namespace {

TEST(TreeViewToXML, ATwoLevelTreeNestsMensagemElementsWithTheirAttributesInOrder) {
    TTreeView Tree;
    TTreeNode* A = Tree.Items()->AddChild(nullptr, "Cliente 1");
    A->SetImageIndex(9);
    // The text contains & and < so that the writer has to escape them; the reader undoes the
    // escaping, which is why the expected list shows the plain characters.
    Tree.Items()->AddChild(A, "sem CPF & <nome>")->SetImageIndex(89);
    Tree.Items()->AddChild(A, "sem endereço")->SetImageIndex(95);
    Tree.Items()->AddChild(nullptr, "Cliente 2")->SetImageIndex(39);

    const QString Xml = nUtilMsgTree_U::PegarTreeViewToXML()->GetXml(&Tree);
    EXPECT_TRUE(Xml.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << qPrintable(Xml);
    EXPECT_TRUE(Xml.contains("\n    <Mensagem")) << "indented";

    QXmlStreamReader R(Xml);
    QStringList Visto;
    // Counts the elements open at each start tag: the root is 1 and a top-level node is 2, so
    // NodeLevel is this depth minus 2.
    int Profundidade = 0;
    while (!R.atEnd()) {
        if (R.readNext() == QXmlStreamReader::StartElement) {
            ++Profundidade;
            QStringList Attr;
            // QXmlStreamReader returns attributes in document order, so joining them also checks
            // the order in which they were written.
            for (const auto& At : R.attributes()) {
                Attr << At.name().toString() + "=" + At.value().toString();
            }
            Visto << QString::number(Profundidade) + " " + R.name().toString() + " " + Attr.join(",");
        } else if (R.isEndElement()) {
            --Profundidade;
        }
    }
    // atEnd() is also true after a parse error, so malformed XML would end the loop quietly
    // without this check.
    ASSERT_FALSE(R.hasError()) << qPrintable(R.errorString());
    // Index counts among siblings and starts again under each parent: "sem CPF" and "sem endereço"
    // are 0 and 1, and "Cliente 2" is 1 beside "Cliente 1".
    EXPECT_EQ(Visto, QStringList({
                         "1 Treeview ",
                         "2 Mensagem Texto=Cliente 1,NodeLevel=0,Index=0,ImageIndex=9",
                         "3 Mensagem Texto=sem CPF & <nome>,NodeLevel=1,Index=0,ImageIndex=89",
                         "3 Mensagem Texto=sem endereço,NodeLevel=1,Index=1,ImageIndex=95",
                         "2 Mensagem Texto=Cliente 2,NodeLevel=0,Index=1,ImageIndex=39",
                     }));

    const QString Arquivo = testutil::TempPath("msgtree.xml");
    // SaveToFile receives no tree; it has to follow GetXml on the same writer, and the file must
    // hold that very text, encoded as UTF-8.
    nUtilMsgTree_U::PegarTreeViewToXML()->SaveToFile(Arquivo);
    EXPECT_EQ(QString::fromUtf8(testutil::ReadAll(Arquivo)), Xml);
}

TEST(TreeViewToXML, TextIndentsTwoTabsPerLevelWithTheKindWord) {
    TTreeView Tree;
    TTreeNode* Erro = Tree.Items()->AddChild(nullptr, "a");
    Erro->SetImageIndex(9);
    Tree.Items()->AddChild(Erro, "b")->SetImageIndex(89);
    // The text opens with a line break. Level 0 gets two tabs and level 1 gets four; image 89 has
    // no kind word, yet its colon and space remain.
    EXPECT_EQ(nUtilMsgTree_U::PegarTreeViewToXML()->GetTextoFormatado(&Tree),
              "\r\n\t\tErro: a\r\n\t\t\t\t: b\r\n");
}

TEST(TreeViewToXML, AnEmptyTreeIsAnEmptyRootAndOneLine) {
    TTreeView Tree;
    TnTreeViewToXML W;
    const QString Xml = W.GetXml(&Tree);
    QXmlStreamReader R(Xml);
    R.readNextStartElement();
    EXPECT_EQ(R.name(), u"Treeview");
    // With IncludeChildElements, text inside nested elements would be collected instead of raising
    // an error; the next check rules out the elements themselves.
    EXPECT_EQ(R.readElementText(QXmlStreamReader::IncludeChildElements), "");
    EXPECT_FALSE(Xml.contains("Mensagem"));
    EXPECT_EQ(W.GetTextoFormatado(&Tree), "\r\n");
}

TEST(TreeViewToXML, KindWords) {
    // The image index is passed as text. 39, 9 and 95 have a word, while 89 and 80 give an empty
    // one.
    const std::pair<const char*, const char*> Casos[] = {
        {"39", "Confirmação"}, {"9", "Erro"}, {"95", "Informação"}, {"89", ""}, {"80", ""}, {"", ""}};
    for (const auto& [Imagem, Palavra] : Casos) {
        EXPECT_EQ(TnTreeViewToXML::PalavraTipo(Imagem), QString::fromUtf8(Palavra)) << Imagem;
    }
}

TEST(TreeViewToXML, OneWriterServesTheProcess) {
    // Both calls must yield the same object, which is what lets a SaveToFile through a second call
    // write the XML built through the first.
    EXPECT_EQ(nUtilMsgTree_U::PegarTreeViewToXML(), nUtilMsgTree_U::PegarTreeViewToXML());
}

}  // namespace
