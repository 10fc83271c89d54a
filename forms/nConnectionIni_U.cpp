/*
 * Fills the folder overrides once, in the constructor, from a single ini section; a later change
 * to the file or to the current connection is seen only by a new object.
 */
#include "forms/nConnectionIni_U.h"

#include <memory>

#include "core/nUtilArquivo/Ini.h"
#include "data/connection/nDMConexao_U.h"
#include "platform/classes/IniFile.h"

TnConnectionIni::TnConnectionIni() {
    const QString Secao = nDMConexao_U::nDMConexao != nullptr ? nDMConexao_U::nDMConexao->NomeConexao : QString();
    // Needed only while the constructor runs, since the values are kept in the fields.
    const std::unique_ptr<TMemIniFile> Ini = nUtilArquivo::AbrirIniProduto(QStringLiteral(".Conexao"), false);
    FUsuRelatorioSeq = Ini->ReadString(Secao, QStringLiteral("UsuRelatorioSeq"), QString());
    FUsuRelatorio = Ini->ReadString(Secao, QStringLiteral("UsuRelatorio"), QString());
    FUsuRelatorioDLL = Ini->ReadString(Secao, QStringLiteral("UsuRelatorioDLL"), QString());
    FUsuProcessos = Ini->ReadString(Secao, QStringLiteral("UsuProcessos"), QString());
    FUsuPlanilhaCTB = Ini->ReadString(Secao, QStringLiteral("UsuPlanilhaCTB"), QString());
    FUsuConsultas = Ini->ReadString(Secao, QStringLiteral("UsuConsultas"), QString());
}
