// Database error kinds and their Portuguese texts, on message texts of every database kind; the
// CRC-32 of texts; the connection unit's defaults.
#include <gtest/gtest.h>

#include <QString>
#include <random>

#include "core/nTipos.h"
#include "data/connection/nDMConexao_U.h"
#include "data/errors/nCRC32.h"
#include "data/errors/nUtilException.h"
#include "data/util/nUtilDB.h"
#include "platform/db/FDConnection.h"
#include "platform/db/Provider.h"

namespace {

// UTF-8 copy for gtest's failure output: the expectations stream std::string, and accented letters
// in the message stay readable.
std::string Txt(const QString& S) {
    return S.toStdString();
}

const char* NomeTipo(TnDBErros Tipo) {
    // The enumerator's numeric value is the index, so the names must stand in the order of the
    // enumerators. A value past the last name would read beyond the array, so a new kind needs its
    // name here too.
    static const char* Nomes[] = {"neDesconhecido", "neKeyViolation", "neFKViolation", "neRegistroNaoEncontrado",
                                  "neIndexUnico"};
    return Nomes[static_cast<int>(Tipo)];
}

// Runs with the process-wide database kind Tipo, FireBird again afterwards.
class ComTipoCon : public ::testing::Test {
protected:
    // gtest runs this after a failed ASSERT as well, so a kind set by one test cannot leak into
    // the next. Tests that start without calling Usar rely on it, because they expect the FireBird
    // rules.
    void TearDown() override { nTipos::ResetTipoConAtual(); }
    // The kind stays set until the next call or TearDown, so a test can switch kinds several times
    // and each expectation is read under the latest one.
    static void Usar(TTipoCon Tipo) { nTipos::SetTipoConAtual(Tipo); }
};

// ---- Connection unit without a module ---------------------------------------------------------

TEST_F(ComTipoCon, WithoutAModuleTheUnitAnswersWithItsDefaults) {
    // ASSERT rather than EXPECT: the lines below describe the answers given without a module and
    // would mean nothing if one were present.
    ASSERT_EQ(nDMConexao_U::nDMConexao, nullptr);
    // No kind has been set yet in this test, so this also checks the starting state that the other
    // tests of the fixture build on.
    EXPECT_EQ(nDMConexao_U::TipoCon(), TTipoCon::FireBird);
    Usar(TTipoCon::PostgreSQL);
    EXPECT_EQ(nDMConexao_U::TipoCon(), TTipoCon::PostgreSQL);
    // PostgreSQL is still the current kind here. The version does not follow the kind: without a
    // module it remains this Firebird constant.
    EXPECT_EQ(nDMConexao_U::VerCon(), FireBirdODS10_1v1_5);
    EXPECT_TRUE(nDMConexao_U::ManterConexao());
}

// ---- CRC-32 -----------------------------------------------------------------------------------

// Reference values from Python's zlib.crc32 of the same bytes.
TEST(CRC32, MatchesZlibOnTheLowByteOfEachCharacter) {
    // One character gives one byte, its low one, so ç (U+00E7) is hashed as E7 and not as its two
    // UTF-8 bytes. The string holding a single NUL has length one and hashes the byte 00, giving
    // D202EF8D, while the empty string gives 0.
    const struct {
        QString Texto;
        Cardinal Crc;
    } Casos[] = {
        {QString(), 0},
        {QStringLiteral("abc"), 0x352441C2u},
        {QStringLiteral("a"), 0xE8B7BE43u},
        {QString(QChar(0)), 0xD202EF8Du},
        {QStringLiteral("The quick brown fox jumps over the lazy dog"), 0x414FA339u},
        {QStringLiteral("Ação"), 0x061FFA87u},
        // U+0141 U+0101 U+01FF: the bytes 41 01 FF.
        {QStringLiteral("\u0141\u0101\u01FF"), 0xBA00E029u},
    };
    // The length is passed along with the pointer, which is what lets the text with the NUL
    // character be hashed instead of ending at it.
    for (const auto& Caso : Casos)
        EXPECT_EQ(nCRC32::CRC32Caracteres(Caso.Texto.constData(), Caso.Texto.size()), Caso.Crc) << Txt(Caso.Texto);
    const QString Texto = QStringLiteral("abc");
    // Length zero gives 0 even with a valid pointer, and a null pointer gives 0 even with length
    // 3, so the pointer has to be checked before the first character is read.
    EXPECT_EQ(nCRC32::CRC32Caracteres(Texto.constData(), 0), 0u);
    EXPECT_EQ(nCRC32::CRC32Caracteres(nullptr, 3), 0u);
}

TEST(CRC32, TextOptionsDropBlanksAndTabsAndLetterCase) {
    // 352441C2 is the hash of "abc" from the table above. Getting it here proves that the text was
    // reduced to exactly those three characters before hashing.
    EXPECT_EQ(nCRC32::CRC32TextoCompacto(QStringLiteral("a b\tc")), 0x352441C2u);
    EXPECT_EQ(nCRC32::CRC32Texto(QStringLiteral("A B\tC"), true, true), 0x352441C2u);
    // With both options off the five characters are hashed as they stand, blank, tab and capitals
    // included, so the result differs from that of "abc". The next two lines switch on one option
    // at a time: the first flag folds letter case, the second drops blanks and tabs.
    EXPECT_EQ(nCRC32::CRC32Texto(QStringLiteral("A B\tC"), false, false), 0x4E8ADB17u);
    EXPECT_EQ(nCRC32::CRC32Texto(QStringLiteral("ABC"), true, false), 0x352441C2u);
    EXPECT_EQ(nCRC32::CRC32Texto(QStringLiteral("a b c"), false, true), 0x352441C2u);
    // Line breaks are not blanks.
    EXPECT_NE(nCRC32::CRC32TextoCompacto(QStringLiteral("a\r\nbc")), 0x352441C2u);
    // Nothing is left after dropping, so the result is that of the empty text. A hash of 0
    // therefore does not prove that the original text was empty.
    EXPECT_EQ(nCRC32::CRC32TextoCompacto(QStringLiteral(" \t ")), 0u);
}

// The hashes the Firebird and Oracle classifiers look for are those of the servers' texts.
TEST(CRC32, ClassifierHashesAreThoseOfTheServerTexts) {
    // The beginnings have two lengths: the four long ones are 36 characters, the three short ones
    // 11. The length is counted before blanks are dropped, so a trailing blank as in "ORA-00001: "
    // fills a place although it adds nothing to the hash. Changing a length or a letter here means
    // a different constant in the classifier.
    const struct {
        const char* Inicio;
        Cardinal Crc;
    } Casos[] = {
        {"violation of PRIMARY or UNIQUE KEY c", 0x55250479u},
        {"violation of FOREIGN KEY constraint ", 0xAF9B153Cu},
        {"Record not found or changed by anoth", 0x4DE86E99u},
        {"attempt to store duplicate value (vi", 0x7E0DE859u},
        {"ORA-00001: ", 0xDE5258BBu},
        {"ORA-02291: ", 0x014AF8DFu},
        {"Record not ", 0x23B94D49u},
    };
    for (const auto& Caso : Casos)
        EXPECT_EQ(nCRC32::CRC32TextoCompacto(QString::fromLatin1(Caso.Inicio)), Caso.Crc) << Caso.Inicio;
}

// ---- Classification of messages ---------------------------------------------------------------

struct TCasoTipo {
    // UTF-8 bytes, since several messages carry Portuguese accents; the checking functions convert
    // them with fromUtf8.
    const char* Mensagem;
    TnDBErros Tipo;
};

// The classifier comes in as a function pointer, so one loop serves the rules of four databases
// without touching the process-wide kind. The list is only read during the call, while its backing
// array still exists.
void ConferirTipos(TnDBErros (*Classificar)(const QString&), std::initializer_list<TCasoTipo> Casos) {
    for (const TCasoTipo& Caso : Casos) {
        const QString Mensagem = QString::fromUtf8(Caso.Mensagem);
        // The streamed part is evaluated only when the comparison fails, so the second call of
        // Classificar costs nothing on success. It prints the enumerator's name in place of a bare
        // number.
        EXPECT_EQ(Classificar(Mensagem), Caso.Tipo)
            << Caso.Mensagem << " -> " << NomeTipo(Classificar(Mensagem)) << ", expected " << NomeTipo(Caso.Tipo);
    }
}

// A uniqueness error is a primary key when the constraint name begins with PK, and a unique index
// otherwise. INTEG_12, a name without that prefix, therefore lands on neIndexUnico here, where no
// connection module is present.
TEST(ClassificarErro, Firebird) {
    // The doubled blank in "violation  of" shows how the 36 characters are taken. The extra blank
    // pushes the "c" of "constraint" out of them, so what remains after dropping blanks ends in
    // "KEY" instead of "KEYc" and the hash no longer matches. Driver tags in brackets and the
    // leading lock conflict line must be removed before the 36 characters are counted, or the
    // texts carrying them would fail in the same way.
    ConferirTipos(
        &nUtilException::PegarTipoErroFirebird,
        {
            {"", neDesconhecido},
            {"Dynamic SQL Error", neDesconhecido},
            // Firebird 3 texts: the key value on a second line.
            {"violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"\r\nProblematic key value is "
             "(\"ID\" = 1)",
             neKeyViolation},
            {"violation of PRIMARY or UNIQUE KEY constraint \"INTEG_12\" on table \"T\"\r\nProblematic key value "
             "is (\"A\" = 1)",
             neIndexUnico},
            {"violation of PRIMARY or UNIQUE KEY constraint \"UQ_T\" on table \"T\"", neIndexUnico},
            // Only the constraint line counts: a key column beginning with PK is no primary key.
            {"violation of PRIMARY or UNIQUE KEY constraint \"INTEG_12\" on table \"T\"\r\nProblematic key value "
             "is (\"PKX\" = 1)",
             neIndexUnico},
            {"attempt to store duplicate value (visible to active transactions) in unique index \"IX_T\"\r\n"
             "Problematic key value is (\"C\" = 1)",
             neIndexUnico},
            {"violation of FOREIGN KEY constraint \"FK_F_P\" on table \"F\"\r\nForeign key reference target "
             "does not exist\r\nProblematic key value is (\"P_ID\" = 99)",
             neFKViolation},
            {"Record not found or changed by another user", neRegistroNaoEncontrado},
            // Letter case and blanks inside the 36 characters do not matter; the blanks still count.
            {"VIOLATION OF primary OR unique KEY CONSTRAINT \"PK_T\"", neKeyViolation},
            {"violation  of PRIMARY or UNIQUE KEY constraint \"PK_T\"", neDesconhecido},
            {"[FireDAC][Phys][FB]violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"",
             neKeyViolation},
            // The older NO WAIT text, in front of the real error.
            {"[FireDAC][Phys][FB]lock conflict on no wait transaction\r\nviolation of PRIMARY or UNIQUE KEY "
             "constraint \"PK_T\" on table \"T\"",
             neKeyViolation},
            {"[FireDAC][Phys][FB]lock conflict on no wait transaction\r\nviolation of PRIMARY or UNIQUE KEY "
             "constraint \"INTEG_12\" on table \"T\"",
             neIndexUnico},
            {"LOCK CONFLICT on no wait transaction\r\nUpdate Conflicts With Concurrent Update", neRegistroNaoEncontrado},
            // Firebird 3's NO WAIT conflict.
            {"deadlock\r\nupdate conflicts with concurrent update\r\nconcurrent transaction number is 27",
             neRegistroNaoEncontrado},
        });
}

// ORA-00001 covers primary keys and unique constraints alike, so the constraint name after the
// owner's dot decides: PK_TAB gives neKeyViolation and UQ_TAB neIndexUnico. ORA-02291 needs no
// look at the name.
TEST(ClassificarErro, Oracle) {
    ConferirTipos(&nUtilException::PegarTipoErroOracle,
                  {
                      {"", neDesconhecido},
                      {"ORA-00001: unique constraint (DONO.PK_TAB) violated", neKeyViolation},
                      {"ORA-00001: unique constraint (DONO.UQ_TAB) violated", neIndexUnico},
                      {"[FireDAC][Phys][Ora]ora-00001: unique constraint (DONO.PK_TAB) violated", neKeyViolation},
                      {"ORA-02291: integrity constraint (DONO.FK_X) violated - parent key not found", neFKViolation},
                      {"Record not found or changed by another user", neRegistroNaoEncontrado},
                      {"ORA-00942: table or view does not exist", neDesconhecido},
                  });
}

// Key phrases alone do not settle the kind: "Introducing FOREIGN KEY constraint" mentions one and
// stays unknown, while the INSERT and DELETE conflicts are foreign key errors. If no phrase fits,
// the number counts: 2627 is a primary key, 547 a foreign key and 2601 a unique index. The number
// must be closed by a line break, so "Error Code: 2601" at the very end of the text stays unknown,
// as does a message whose first "Error Code" is also its last.
TEST(ClassificarErro, MSSQL) {
    ConferirTipos(
        &nUtilException::PegarTipoErroMSSQL,
        {
            {"", neDesconhecido},
            {"A instrução INSERT conflitou com a restrição do FOREIGN KEY \"FK_F_P\".", neFKViolation},
            {"Introducing FOREIGN KEY constraint 'FK_X' on table 'T' pode causar ciclos", neDesconhecido},
            {"A instrução DELETE conflitou com a restrição do REFERENCE \"FK_F_P\".", neFKViolation},
            {"Violação da restrição PRIMARY KEY 'PK_T'.", neKeyViolation},
            {"Violação da restrição UNIQUE KEY 'UQ_T'.", neIndexUnico},
            // The number after "Error Code:", looked for 30 characters past the first "Error Code".
            {"[FireDAC][Phys][ODBC] Error Code ..................\r\nerror code: 2627\r\n", neKeyViolation},
            {"[FireDAC][Phys][ODBC] Error Code ..................\r\nError Code: 547\r\n", neFKViolation},
            {"[FireDAC][Phys][ODBC] Error Code ..................\r\nError Code: 2601\r\n", neIndexUnico},
            {"[FireDAC][Phys][ODBC] Error Code ..................\r\nError Code: 2601", neDesconhecido},
            {"Error Code: 2627\r\n", neDesconhecido},
            {"record NOT found or changed by another user", neRegistroNaoEncontrado},
        });
}

// The prefix that marks a primary key is lower-case here: pk_t is one, while uq_t and t_a_key are
// unique indexes. Lock timeouts, unobtainable row locks and serialization failures count as a
// record that is gone or changed. The provider's sentence is also found behind other text, as the
// "Prov: " case shows.
TEST(ClassificarErro, PostgreSQL) {
    ConferirTipos(&nUtilException::PegarTipoErroPostgreSQL,
                  {
                      {"", neDesconhecido},
                      {"duplicate key value violates unique constraint \"pk_t\"\r\nKey (id)=(1) already exists.",
                       neKeyViolation},
                      {"duplicate key value violates unique constraint \"uq_t\"\r\nKey (b)=(1) already exists.",
                       neIndexUnico},
                      {"duplicate key value violates unique constraint \"t_a_key\"", neIndexUnico},
                      {"insert or update on table \"f\" violates foreign key constraint \"fk_f_p\"", neFKViolation},
                      {"relation \"x\" does not exist", neDesconhecido},
                      {"canceling statement due to lock timeout", neRegistroNaoEncontrado},
                      {"could not obtain lock on row in relation \"t\"", neRegistroNaoEncontrado},
                      {"could not serialize access due to concurrent update", neRegistroNaoEncontrado},
                      // The provider's own, when an update or delete finds no row.
                      {"Record not found or changed by another user", neRegistroNaoEncontrado},
                      {"Prov: Record not found or changed by another user", neRegistroNaoEncontrado},
                  });
}

// PegarTipoErro picks the rules by the process-wide kind, so the same text changes its meaning
// with it.
TEST_F(ComTipoCon, PegarTipoErroFollowsTheCurrentKind) {
    const QString Pk = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"");
    const QString Pg = QStringLiteral("duplicate key value violates unique constraint \"pk_t\"");
    // These first two lines run under FireBird, the fixture's starting kind. The PostgreSQL text
    // has to stay unknown, which shows that the rules of the other databases are not tried as a
    // fallback.
    EXPECT_EQ(nUtilException::PegarTipoErro(Pk), neKeyViolation);
    EXPECT_EQ(nUtilException::PegarTipoErro(Pg), neDesconhecido);
    Usar(TTipoCon::PostgreSQL);
    EXPECT_EQ(nUtilException::PegarTipoErro(Pg), neKeyViolation);
    Usar(TTipoCon::OpenOdbc);
    // Under OpenOdbc neither sample is recognised, although both were recognised under their own
    // database kind.
    EXPECT_EQ(nUtilException::PegarTipoErro(Pk), neDesconhecido);
    EXPECT_EQ(nUtilException::PegarTipoErro(Pg), neDesconhecido);
    Usar(TTipoCon::MSSQL);
    EXPECT_EQ(nUtilException::PegarTipoErro(QStringLiteral("Violação da restrição PRIMARY KEY 'PK_T'.")),
              neKeyViolation);
    Usar(TTipoCon::Oracle);
    EXPECT_EQ(nUtilException::PegarTipoErro(QStringLiteral("ORA-02291: integrity constraint (A.FK) violated")),
              neFKViolation);
}

// ---- Classification of exception objects -------------------------------------------------------

TEST_F(ComTipoCon, TheDriverKindComesBeforeTheMessage) {
    const QString Pk = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"");
    const QString Uq = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"UQ_T\" on table \"T\"");
    // No rule recognises this text, so whatever is answered for it comes from the driver's kind
    // alone.
    const QString Outra = QStringLiteral("algo deu errado");
    // ekUKViolated only says that a value was duplicated. The message then chooses between primary
    // key and unique index, and the unique index is the answer when the text says nothing: Pk
    // gives neKeyViolation, Uq and Outra give neIndexUnico. ekFKViolated and ekRecordLocked are
    // final whatever the text.
    const struct {
        TFDCommandExceptionKind Kind;
        QString Mensagem;
        TnDBErros Tipo;
    } Casos[] = {
        {ekUKViolated, Pk, neKeyViolation},
        {ekUKViolated, Uq, neIndexUnico},
        {ekUKViolated, Outra, neIndexUnico},
        {ekFKViolated, Outra, neFKViolation},
        {ekRecordLocked, QStringLiteral("deadlock"), neRegistroNaoEncontrado},
        // Other kinds: the message decides.
        {ekOther, Pk, neKeyViolation},
        {ekObjNotExists, Outra, neDesconhecido},
    };
    for (const auto& Caso : Casos) {
        // The list of server error items is empty, so the classifier has just the kind and the
        // message to go by.
        const EFDDBEngineException FD(Caso.Kind, {}, Caso.Mensagem);
        EXPECT_EQ(nUtilException::PegarTipoErroExcecao(FD), Caso.Tipo) << Txt(Caso.Mensagem);
        // The wrapped exception is null and the code 0, so the kind carried by the update error
        // itself must lead to the same answer as the engine exception above.
        const EUpdateError Update(Caso.Mensagem, 0, nullptr, Caso.Kind);
        EXPECT_EQ(nUtilException::PegarTipoErroExcecao(Update), Caso.Tipo) << Txt(Caso.Mensagem);
    }
    // A PostgreSQL primary key is lower-case; the kind's own rule tells it.
    Usar(TTipoCon::PostgreSQL);
    // The kind alone would not separate pk_t from a unique index, and the Firebird rules do not
    // know this text. neKeyViolation can therefore come only from the PostgreSQL rules being
    // asked.
    const EFDDBEngineException Pg(ekUKViolated, {},
                                  QStringLiteral("duplicate key value violates unique constraint \"pk_t\""));
    EXPECT_EQ(nUtilException::PegarTipoErroExcecao(Pg), neKeyViolation);
}

TEST_F(ComTipoCon, ReconcileCodesByDatabaseKind) {
    const QString Pk = QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK_T\"");
    // It carries a quoted constraint name but none of the server phrases, so by its text alone it
    // is unknown. The rows using it show what the code adds.
    const QString Semelhante = QStringLiteral("duplicado em \"INTEG_3\"");
    // Codes belong to a database kind: 345 means a uniqueness error under FireBird and nothing
    // under PostgreSQL, and 2627 means one under MSSQL and nothing under FireBird. 0x10000 + 345
    // is 65881, whose low 16 bits are 345 again, and it must classify alike. With code 0 the
    // message decides. For 2627 the answer is the primary key unless the message speaks of a
    // UNIQUE KEY.
    const struct {
        TTipoCon Con;
        Integer Codigo;
        QString Mensagem;
        TnDBErros Tipo;
    } Casos[] = {
        {TTipoCon::FireBird, 345, QStringLiteral("chave \"PK_T\""), neKeyViolation},
        {TTipoCon::FireBird, 345, Semelhante, neIndexUnico},
        {TTipoCon::FireBird, 0x10000 + 345, Semelhante, neIndexUnico},
        {TTipoCon::FireBird, 0, Pk, neKeyViolation},
        {TTipoCon::FireBird, 2627, Semelhante, neDesconhecido},
        {TTipoCon::MSSQL, 2627, QStringLiteral("erro"), neKeyViolation},
        {TTipoCon::MSSQL, 2627, QStringLiteral("Violação da restrição UNIQUE KEY 'UQ_T'."), neIndexUnico},
        {TTipoCon::MSSQL, 547, QStringLiteral("erro"), neFKViolation},
        {TTipoCon::MSSQL, 2601, QStringLiteral("erro"), neIndexUnico},
        {TTipoCon::PostgreSQL, 345, QStringLiteral("erro"), neDesconhecido},
    };
    for (const auto& Caso : Casos) {
        Usar(Caso.Con);
        // Just the message and the code are handed over, with neither a driver kind nor a wrapped
        // exception, so the code is what the classifier can use beyond the text.
        const EReconcileError E(EUpdateError(Caso.Mensagem, Caso.Codigo));
        EXPECT_EQ(nUtilException::PegarTipoErroExcecao(E), Caso.Tipo) << Caso.Codigo << ' ' << Txt(Caso.Mensagem);
    }
    // The provider's "record changed" is a vanished record on every database kind.
    for (const TTipoCon Con : {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::MSSQL, TTipoCon::PostgreSQL,
                               TTipoCon::OpenOdbc}) {
        Usar(Con);
        // No error code is given, so the provider's text must be enough by itself. OpenOdbc has to
        // answer too, although it left the server texts of the earlier test unknown.
        const EReconcileError E{EUpdateError(rtl::provmsg::SRecordChanged)};
        EXPECT_EQ(nUtilException::PegarTipoErroExcecao(E), neRegistroNaoEncontrado) << static_cast<int>(Con);
    }
    // Any other exception: its message.
    Usar(TTipoCon::FireBird);
    EXPECT_EQ(nUtilException::PegarTipoErroExcecao(Exception(Pk)), neKeyViolation);
    // The parameter accepts standard exceptions as well as the library's own, and an unknown text
    // ends in neDesconhecido rather than in an error.
    EXPECT_EQ(nUtilException::PegarTipoErroExcecao(std::runtime_error("x")), neDesconhecido);
}

// ---- Translation ------------------------------------------------------------------------------

struct TCasoTraducao {
    const char* Mensagem;
    TnDBErros Tipo;
    // Constraint or index name expected in the output parameter, empty when the message yields
    // none.
    const char* Nome;
    const char* Texto;  // before "\r\n\r\n" + the message
};

void ConferirTraducoes(std::initializer_list<TCasoTraducao> Casos) {
    for (const TCasoTraducao& Caso : Casos) {
        const QString Mensagem = QString::fromUtf8(Caso.Mensagem);
        // Both outputs start with wrong values. A translation that left one untouched for an
        // unknown message would show up, since Nome must come back empty there and Tipo must be
        // neDesconhecido.
        TnDBErros Tipo = neIndexUnico;
        QString Nome = QStringLiteral("lixo");
        const QString Texto = nUtilDB::TraduzirErroBanco(Mensagem, Tipo, Nome);
        EXPECT_EQ(Tipo, Caso.Tipo) << Caso.Mensagem;
        EXPECT_EQ(Nome, QString::fromUtf8(Caso.Nome)) << Caso.Mensagem;
        // The original message is appended in every case, also when there is no translation:
        // "Dynamic SQL Error" becomes two line breaks followed by the same text.
        EXPECT_EQ(Texto, QString::fromUtf8(Caso.Texto) + QStringLiteral("\r\n\r\n") + Mensagem) << Caso.Mensagem;
        // The kind passed in is neFKViolation for every row, whatever the message is, and the
        // result must still equal the translation. The argument therefore must not override what
        // the message says.
        EXPECT_EQ(nUtilDB::MensagemErroBanco(Mensagem, neFKViolation), Texto) << Caso.Mensagem;
    }
}

TEST_F(ComTipoCon, TranslatesFirebirdMessages) {
    // Names are found by their place among the words. Counted from zero, a primary or unique key
    // text has the constraint at word 7 and the table at word 10; a foreign key text has them at 5
    // and 8; the duplicate value text has its index at 12. Quotes and whatever follows the line
    // break are cut off, so "T"\r\nProblematic yields T. Of the two foreign key texts, the one
    // about excluding or changing a record needs the "references are present" line; without it the
    // missing record text is used.
    ConferirTraducoes({
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table \"T\"\r\nProblematic key value is (\"ID\" "
         "= 1)",
         neKeyViolation, "PK_T",
         "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: T"},
        {"lock conflict on no wait transaction\r\nviolation of PRIMARY or UNIQUE KEY constraint \"PK_T\" on table "
         "\"T\"",
         neKeyViolation, "PK_T",
         "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: T"},
        // INTEG_n without a connection module to ask: a unique constraint, the seventh word of the 11.
        {"violation of PRIMARY or UNIQUE KEY constraint \"INTEG_12\" on table \"T\"\r\nProblematic key value is "
         "(\"A\" = 1)",
         neIndexUnico, "INTEG_12", "Violação da índice único. Ocorreu duplicação do campo INTEG_12"},
        {"attempt to store duplicate value (visible to active transactions) in unique index \"IX_T\"\r\nProblematic "
         "key value is (\"C\" = 1)",
         neIndexUnico, "IX_T", "Violação da índice único. Ocorreu duplicação do campo IX_T"},
        {"violation of FOREIGN KEY constraint \"FK_F_P\" on table \"F\"\r\nForeign key reference target does not "
         "exist\r\nProblematic key value is (\"P_ID\" = 99)",
         neFKViolation, "FK_F_P",
         "Violação da chave estrangeira (FK_F_P). Não foi possível encontrar um registro correspondente na tabela F"},
        {"violation of FOREIGN KEY constraint \"FK_F_P\" on table \"F\"\r\nForeign key references are present for "
         "the record\r\nProblematic key value is (\"ID\" = 1)",
         neFKViolation, "FK_F_P",
         "Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na tabela F pela chave "
         "estrangeira FK_F_P"},
        // A one-line message whose table word runs into more text.
        {"violation of FOREIGN KEY constraint \"FK_F_P\" on table \"F\"\nmais", neFKViolation, "FK_F_P",
         "Violação da chave estrangeira (FK_F_P). Não foi possível encontrar um registro correspondente na tabela F"},
        {"deadlock\r\nupdate conflicts with concurrent update\r\nconcurrent transaction number is 27",
         neRegistroNaoEncontrado, "", "Registro não encontrado ou alterado por outro usuário."},
        // Missing words read as empty.
        {"violation of PRIMARY or UNIQUE KEY constraint \"PK", neKeyViolation, "PK",
         "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: "},
        {"violation of FOREIGN KEY constraint ", neFKViolation, "",
         "Violação da chave estrangeira (). Não foi possível encontrar um registro correspondente na tabela "},
        {"attempt to store duplicate value (vi", neIndexUnico, "",
         "Violação da índice único. Ocorreu duplicação do campo "},
        {"Dynamic SQL Error", neDesconhecido, "", ""},
        {"", neDesconhecido, "", ""},
    });
}

TEST_F(ComTipoCon, TranslatesOracleAndSQLServerMessages) {
    Usar(TTipoCon::Oracle);
    ConferirTraducoes({
        {"ORA-00001: unique constraint (DONO.PK_TAB) violated", neKeyViolation, "PK_TAB",
         "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: PK_TAB"},
        {"ORA-00001: unique constraint (DONO.UQ_TAB) violated", neIndexUnico, "UQ_TAB",
         "Violação da índice único. Ocorreu duplicação do campo UQ_TAB"},
        {"ORA-02291: integrity constraint (DONO.FK_X) violated - parent key not found", neFKViolation, "FK_X",
         "Violação da chave estrangeira (FK_X). Não foi possível encontrar um registro correspondente na tabela ???"},
        // No dot in the fourth word: the fifth; a dot before ":" or "\" does not count.
        {"ORA-02291: integrity constraint x (DONO.FK_Y) violated", neFKViolation, "FK_Y",
         "Violação da chave estrangeira (FK_Y). Não foi possível encontrar um registro correspondente na tabela ???"},
        {"ORA-00001: unique constraint (A.PK_B.:C) violated", neKeyViolation, "PK_B.:C",
         "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: PK_B.:C"},
        {"Record not found or changed by another user", neRegistroNaoEncontrado, "",
         "Registro não encontrado ou alterado por outro usuário."},
    });
    Usar(TTipoCon::MSSQL);
    // Word positions count the blanks inside the driver's prefix. In the INSERT message, counted
    // from zero, the constraint is word 14 and the table word 24; the x fillers of the DELETE
    // message put its names at the same two places. Double quotes are removed but other
    // punctuation stays, hence "FK_F_P." and "dbo.P,". The unique key name is word 10, with its
    // single quotes kept. For a record not found the English sentence is repeated instead of a
    // Portuguese one.
    ConferirTraducoes({
        {"a b c d e f g h i j k l m n o p q r s t \tdbo.T\r\n x PRIMARY KEY", neKeyViolation, "dbo.T",
         "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: dbo.T"},
        // The words as they stand, punctuation included.
        {"[FireDAC][Phys][ODBC][Microsoft][ODBC SQL Server Driver][SQL Server]A instrução INSERT conflitou com a "
         "restrição do FOREIGN KEY \"FK_F_P\". O conflito ocorreu no banco de dados \"db\", tabela \"dbo.P\", "
         "column 'ID'.",
         neFKViolation, "FK_F_P.",
         "Violação da chave estrangeira (FK_F_P.). Não foi possível encontrar um registro correspondente na tabela "
         "dbo.P,"},
        {"A instrução DELETE conflitou com a restrição do REFERENCE x x x x x \"FK_F_P\" x x x x x x x x x "
         "\"dbo.F\"",
         neFKViolation, "FK_F_P",
         "Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na tabela dbo.F pela chave "
         "estrangeira FK_F_P"},
        {"Violação da restrição UNIQUE KEY 'UQ_T'. Não é possível inserir 'UQ_T' chave", neIndexUnico, "'UQ_T'",
         "Violação da índice único. Ocorreu duplicação do campo 'UQ_T'"},
        {"Record not found or changed by another user", neRegistroNaoEncontrado, "",
         "Record not found or changed by another user"},
    });
}

TEST_F(ComTipoCon, PostgreSQLAndOdbcKeepTheMessage) {
    const char* Pk = "duplicate key value violates unique constraint \"pk_t\"";
    Usar(TTipoCon::PostgreSQL);
    // From plain text PostgreSQL gets no constraint name. For the key violation the message itself
    // serves as the translation, so it appears twice, before and after the blank line.
    ConferirTraducoes({
        {Pk, neKeyViolation, "", Pk},
        {"relation \"x\" does not exist", neDesconhecido, "", ""},
        {"canceling statement due to lock timeout", neRegistroNaoEncontrado, "",
         "Registro não encontrado ou alterado por outro usuário."},
    });
    Usar(TTipoCon::OpenOdbc);
    // Under OpenOdbc the same message is of unknown kind, so the part in front of the blank line
    // is empty and the message appears once.
    ConferirTraducoes({{Pk, neDesconhecido, "", ""}});
}

// A PostgreSQL server error as the driver reports it: SQLSTATE and constraint on the first item,
// the DETAIL on the second.
EFDDBEngineException ErroPostgreSQL(TFDCommandExceptionKind Kind, const char* Estado, const char* Primaria,
                                    const char* Detalhe, const char* Objeto) {
    const QString P = QString::fromUtf8(Primaria);
    const QString D = QString::fromUtf8(Detalhe);
    // The message joins both texts with a line break even when the detail is empty, so such a
    // message ends in "\r\n". The constraint name goes into the first item alone, and the second
    // carries neither state nor object.
    return EFDDBEngineException(Kind,
                                {{0, QString::fromLatin1(Estado), P, QString::fromUtf8(Objeto)}, {0, QString(), D, QString()}},
                                P + QStringLiteral("\r\n") + D);
}

// A server speaking Portuguese: the texts follow the SQLSTATE, and an update or reconcile error
// is read through the statement's exception it wraps. Without the connection module the tables
// come from the quoted names of the message.
TEST_F(ComTipoCon, PostgreSQLExceptionsTranslateBySqlState) {
    Usar(TTipoCon::PostgreSQL);
    // A primary key is told by its name, either by the pk prefix or by the _pkey ending, as pk_t
    // and t_pkey show. Both foreign key rows have state 23503, so the state by itself cannot
    // choose between their two texts. The key value (9"x) holds a lone quote, and the table p must
    // still be found behind it. The 23502 row names an object, yet the name comes back empty
    // because that state is not translated.
    const struct {
        EFDDBEngineException E;
        TnDBErros Tipo;
        const char* Nome;
        const char* Texto;
    } Casos[] = {
        {ErroPostgreSQL(ekUKViolated, "23505", "duplicar valor da chave viola a restrição de unicidade \"pk_t\"",
                        "Chave (id)=(1) já existe.", "pk_t"),
         neKeyViolation, "pk_t", "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: "},
        {ErroPostgreSQL(ekUKViolated, "23505", "duplicar valor da chave viola a restrição de unicidade \"t_pkey\"",
                        "Chave (id)=(1) já existe.", "t_pkey"),
         neKeyViolation, "t_pkey", "Violação da chave primária. Ocorreu duplicação da chave primária na tabela: "},
        {ErroPostgreSQL(ekUKViolated, "23505", "duplicar valor da chave viola a restrição de unicidade \"uq_t\"",
                        "Chave (b)=(1) já existe.", "uq_t"),
         neIndexUnico, "uq_t", "Violação da índice único. Ocorreu duplicação do campo uq_t"},
        {ErroPostgreSQL(ekFKViolated, "23503",
                        "inserção ou atualização em tabela \"f\" viola restrição de chave estrangeira \"fk_f_p\"",
                        "Chave (p_id)=(9\"x) não está presente na tabela \"p\".", "fk_f_p"),
         neFKViolation, "fk_f_p",
         "Violação da chave estrangeira (fk_f_p). Não foi possível encontrar um registro correspondente na tabela p"},
        {ErroPostgreSQL(ekFKViolated, "23503",
                        "atualização ou exclusão em tabela \"p\" viola restrição de chave estrangeira \"fk_f_p\" em \"f\"",
                        "Chave (id)=(1) ainda é referenciada pela tabela \"f\".", "fk_f_p"),
         neFKViolation, "fk_f_p",
         "Não foi possível excluir/alterar o registro pois o mesmo está sendo utilizado na tabela f pela chave "
         "estrangeira fk_f_p"},
        {ErroPostgreSQL(ekRecordLocked, "55P03", "não pôde obter bloqueio na linha da relação \"t\"", "", ""),
         neRegistroNaoEncontrado, "", "Registro não encontrado ou alterado por outro usuário."},
        // Not a constraint the translation knows: the message as the text knows it.
        {ErroPostgreSQL(ekOther, "23502", "valor nulo na coluna \"a\" viola a restrição de não-nulo", "", "t"),
         neDesconhecido, "", ""},
    };
    for (const auto& Caso : Casos) {
        SCOPED_TRACE(Txt(Caso.E.Message()));
        const QString Esperado = QString::fromUtf8(Caso.Texto) + QStringLiteral("\r\n\r\n") + Caso.E.Message();
        // make_exception_ptr copies the exception with its items, so the state survives two
        // layers: the reconcile error holds the update error, which holds the copy. The outer
        // layers repeat the message and kind but have no SQLSTATE of their own.
        const EReconcileError Conciliacao(
            EUpdateError(Caso.E.Message(), 0, std::make_exception_ptr(Caso.E), Caso.E.Kind()));
        // The casts give both pointers one common type, without which the braced list could not be
        // deduced. The direct and the wrapped exception then go through identical checks.
        for (const std::exception* E : {static_cast<const std::exception*>(&Caso.E),
                                        static_cast<const std::exception*>(&Conciliacao)}) {
            // Reset for each of the two exceptions, so the second pass cannot succeed on values
            // left by the first.
            TnDBErros Tipo = neIndexUnico;
            QString Nome = QStringLiteral("lixo");
            EXPECT_EQ(nUtilDB::TraduzirErroBanco(*E, Tipo, Nome), Esperado);
            EXPECT_EQ(Tipo, Caso.Tipo);
            EXPECT_EQ(Nome, QString::fromUtf8(Caso.Nome));
            EXPECT_EQ(nUtilDB::MensagemErroBanco(*E), Esperado);
        }
    }
    // Another database kind, or no server error: the message decides.
    const EFDDBEngineException Pk = ErroPostgreSQL(ekUKViolated, "23505", "viola \"pk_t\"", "", "pk_t");
    Usar(TTipoCon::FireBird);
    // Under FireBird the exception overload must give the same result as the text overload, which
    // means that the SQLSTATE is left aside.
    EXPECT_EQ(nUtilDB::MensagemErroBanco(Pk), nUtilDB::MensagemErroBanco(Pk.Message(), neDesconhecido));
    Usar(TTipoCon::PostgreSQL);
    // A plain Exception has no error items to read a state from, so even under PostgreSQL the
    // words of the message have to be enough.
    const Exception Texto(QStringLiteral("canceling statement due to lock timeout"));
    EXPECT_TRUE(nUtilDB::MensagemErroBanco(Texto).startsWith(QStringLiteral("Registro não encontrado")));
}

// ---- Any text ----------------------------------------------------------------------------------

// Texts built to sit at the classifiers' edges: empty, huge, control characters, lone quotes,
// the rules' phrases cut short, random characters. Nothing raises; every kind answers.
TEST_F(ComTipoCon, AnyTextIsClassifiedAndTranslatedWithoutRaising) {
    QStringList Textos{
        QString(),
        QStringLiteral("\""),
        QStringLiteral("\"\"\"PK"),
        QStringLiteral(" "),
        QString(64, u' '),
        QString(64, u'.'),
        QStringLiteral("\r\n\r\n\n\r"),
        QStringLiteral("lock conflict on no wait transaction"),
        QStringLiteral("lock conflict on no wait transaction\r\n\r\n"),
        QStringLiteral("[FireDAC][Phys][FB][FireDAC][Phys][FB]"),
        QStringLiteral("Error Code"),
        QStringLiteral("Error Code:"),
        QStringLiteral("Error Code                    Error Code:"),
        QStringLiteral("ORA-00001: ."),
        QStringLiteral("ORA-00001: a b ."),
        QStringLiteral("ORA-00001: a b .\\"),
        QStringLiteral("violation of FOREIGN KEY constraint \"\n\"\n\"\n\" \"\n"),
        QString(1 << 20, u'x'),
        QStringLiteral("violation of PRIMARY or UNIQUE KEY constraint \"PK") + QString(1 << 20, u' '),
    };
    // The characters 0 to 31 in one string, embedded NUL included. It is used by itself and in
    // front of a known phrase, so the phrase does not stand at the start of the text.
    QString Controles;
    for (char16_t C = 0; C < 32; ++C)
        Controles += QChar(C);
    Textos << Controles << Controles + QStringLiteral("violation of FOREIGN KEY constraint");
    // The fixed seed gives the same texts on every run. Taking the raw numbers with % keeps this
    // true across standard libraries, which a distribution object would not guarantee.
    std::mt19937 Gerador(48);
    // Quotes, line breaks, dots, colons and the letters of the key phrases are mixed in, so random
    // texts contain fragments that the rules look for, not just noise.
    QString Alfabeto = QStringLiteral(" \"\r\n\t.:\\PKpkviolation ofUNIQUE\u00e7\uFFFF");
    Alfabeto += QChar(0xD800);  // a lone surrogate
    for (int I = 0; I < 200; ++I) {
        QString Texto;
        // Lengths run from 0 to 119, so texts shorter than the prefixes of 11 and 36 characters
        // occur as well as longer ones.
        const int Tamanho = static_cast<int>(Gerador() % 120);
        for (int J = 0; J < Tamanho; ++J)
            Texto += Alfabeto[static_cast<qsizetype>(Gerador() % Alfabeto.size())];
        Textos << Texto;
    }
    for (const TTipoCon Con : {TTipoCon::FireBird, TTipoCon::Oracle, TTipoCon::MSSQL, TTipoCon::PostgreSQL,
                               TTipoCon::OpenOdbc}) {
        // The 221 texts, 21 built by hand and 200 random, go through all five kinds, since each
        // kind reads words and prefixes in its own way.
        Usar(Con);
        for (const QString& Texto : Textos) {
            // Cut to 80 characters, otherwise the texts of a million characters would flood the
            // failure output.
            SCOPED_TRACE(Txt(Texto.left(80)));
            TnDBErros Tipo = neDesconhecido;
            QString Nome;
            QString Resultado;
            // ASSERT ends the test at the first exception, because the checks below would
            // otherwise read an unset result.
            ASSERT_NO_THROW(Resultado = nUtilDB::TraduzirErroBanco(Texto, Tipo, Nome));
            // The message must come back unit for unit, lone surrogate and control characters
            // included.
            EXPECT_TRUE(Resultado.endsWith(QStringLiteral("\r\n\r\n") + Texto));
            // Translation and classification have to agree on the kind for the same text and the
            // same database.
            EXPECT_EQ(Tipo, nUtilException::PegarTipoErro(Texto));
            // The name is a piece cut from the message, so it can never be longer than it.
            EXPECT_LE(Nome.size(), Texto.size());
            // ekUKViolated forces the choice between primary key and unique index on texts that
            // name no constraint at all. Only the absence of an exception counts; the answer is
            // dropped.
            ASSERT_NO_THROW(nUtilException::PegarTipoErroExcecao(EFDDBEngineException(ekUKViolated, {}, Texto)));
            // Code 345 leads FireBird into its rule for duplicated values, where the constraint
            // name is looked for in texts that may be empty or end inside a quote.
            ASSERT_NO_THROW(nUtilException::PegarTipoErroExcecao(EReconcileError(EUpdateError(Texto, 345))));
        }
    }
}

}  // namespace
