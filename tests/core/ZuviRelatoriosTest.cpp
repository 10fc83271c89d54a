// The robot's document records and their JSON text.
#include <gtest/gtest.h>

#include "core/nZuviRelatorios_U.h"
#include "platform/rtl/Exceptions.h"

namespace {

// Pins the exact text, so a change in key order, spacing or escaping fails here even if the reader
// would still accept it.
TEST(ZuviRelatorios, KeysInOrderTextsAndFlagAndBackAgain) {
    TnZuviRelatorios R;
    R.Arquivo = QStringLiteral("/tmp/a \"b\".pdf");
    // Atributo itself holds JSON, yet it must come out as a string with its quotes escaped, not as
    // a nested object.
    R.Atributo = QStringLiteral("{\"Action\":\"actDARF\"}");
    R.CategoriaPapira = QStringLiteral("Guias");
    R.CodigoEmpresa = QStringLiteral("1");
    R.CodigoEstab = QStringLiteral("1");
    R.InscrFederal = QStringLiteral("12345678000195");
    R.TemConfiguracao = true;
    // The default-constructed second record shows that empty texts and a false flag are written
    // out, not left out.
    const QString Json = nZuviRelatorios_U::SerializarRelatorios({R, TnZuviRelatorios()});
    EXPECT_EQ(Json.toStdString(),
              "[{\"Arquivo\":\"/tmp/a \\\"b\\\".pdf\",\"Atributo\":\"{\\\"Action\\\":\\\"actDARF\\\"}\","
              "\"CategoriaPapira\":\"Guias\",\"CodigoEmpresa\":\"1\",\"CodigoEstab\":\"1\","
              "\"InscrFederal\":\"12345678000195\",\"TemConfiguracao\":true},"
              "{\"Arquivo\":\"\",\"Atributo\":\"\",\"CategoriaPapira\":\"\",\"CodigoEmpresa\":\"\","
              "\"CodigoEstab\":\"\",\"InscrFederal\":\"\",\"TemConfiguracao\":false}]");
    const QList<TnZuviRelatorios> Lida = nZuviRelatorios_U::LerRelatorios(Json);
    ASSERT_EQ(Lida.size(), 2);
    EXPECT_TRUE(Lida[0] == R);
    EXPECT_TRUE(Lida[1] == TnZuviRelatorios());
    EXPECT_EQ(nZuviRelatorios_U::SerializarRelatorios({}).toStdString(), "[]");
}

TEST(ZuviRelatorios, ATextThatIsNoArrayIsRefused) {
    // Valid JSON of the wrong kind is refused in the same way as an array that is never closed.
    for (const char* Texto : {"{\"Arquivo\":\"x\"}", "[", ""}) {
        EXPECT_THROW(nZuviRelatorios_U::LerRelatorios(QString::fromUtf8(Texto)), Exception) << Texto;
    }
    EXPECT_TRUE(nZuviRelatorios_U::LerRelatorios(QStringLiteral("[]")).isEmpty());
}

}  // namespace
