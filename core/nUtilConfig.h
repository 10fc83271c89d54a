#pragma once
// TnConfig: the system's feature switches. A switch is on while a marker file of its name lies in
// the switch folder (DirUsu); a few switches also read a value from that file. Answers are cached
// per name for 20 s (for the whole run in a server process), so frequent callers do not probe the
// file system each time. The one instance is nUtilConfig::nConfig().
//
//   if (nUtilConfig::nConfig().NaoTrans()) ...
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <shared_mutex>
#include <unordered_map>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Types.h"

class TnConfig {
public:
    TnConfig() = default;
    TnConfig(const TnConfig&) = delete;
    TnConfig& operator=(const TnConfig&) = delete;

    // Whether the marker file ANome exists in DirUsu; with ADesligar the file is deleted when
    // found (a one-shot switch), and a failed deletion raises EInOutError.
    bool Ligado(const QString& ANome, bool ADesligar);
    // As above, and AConteudo receives the file's text, trimmed (empty when absent). One-shot
    // reads are not cached.
    bool Ligado(const QString& ANome, QString& AConteudo, bool ADesligar);

    // The program folder, with a trailing "/".
    QString DirPrograma() const;
    // The switch folder, with a trailing "/": the program folder, or in terminal-server mode the
    // folder above the user's documents folder + "Tarnex/".
    QString DirUsu();
    // Terminal-server mode: "tsplus" in the program folder (never in DirUsu).
    bool EhTSPlus();

    // Plain switches: on while their marker file exists.
#define TARNEX_NCONFIG_CHAVE(Nome, Arquivo)            \
    bool Nome() {                                      \
        return Ligado(QStringLiteral(Arquivo), false); \
    }
    TARNEX_NCONFIG_CHAVE(LigadoUsoInterno, "uso.interno")
    TARNEX_NCONFIG_CHAVE(LigadoNovoPapira, "novo.papira")
    TARNEX_NCONFIG_CHAVE(LogJobs, "Log.Jobs")
    TARNEX_NCONFIG_CHAVE(LogarBlog, "LogarBlog")
    TARNEX_NCONFIG_CHAVE(LogarNPS, "logarNPS")
    TARNEX_NCONFIG_CHAVE(EhDiretorDividendo, "diretor.dividendo")
    TARNEX_NCONFIG_CHAVE(EstruturaHistoricoOff, "estruturahistoricooff")
    TARNEX_NCONFIG_CHAVE(NaoEnviareSocialProducao, "naoenviaresocialproducao")
    TARNEX_NCONFIG_CHAVE(UsaImportacaoeSocial, "UsaImportacaoeSocial")
    TARNEX_NCONFIG_CHAVE(NaoEnviarEFDReinfProducao, "naoenviarefdreinfproducao")
    TARNEX_NCONFIG_CHAVE(PermiteTransfFuncIntraEmpresa, "PermiteTransfFuncIntraEmpresa")
    TARNEX_NCONFIG_CHAVE(EhPassoAPassoeSocial, "passoapassoesocial")
    TARNEX_NCONFIG_CHAVE(MenueSocial, "menuesocial")
    TARNEX_NCONFIG_CHAVE(ProcNaoTrans, "proc.nao.trans")
    TARNEX_NCONFIG_CHAVE(NaoTrans, "nao.trans")
    TARNEX_NCONFIG_CHAVE(NaoLogardb, "nao.logardb.txt")
    TARNEX_NCONFIG_CHAVE(IgnorarErros, "IgnorarErros.txt")
    TARNEX_NCONFIG_CHAVE(SohDorvelConv, "SohDorvel.txt")
    TARNEX_NCONFIG_CHAVE(PegarEstatisticas, "PegarEstatisticas")
    TARNEX_NCONFIG_CHAVE(AtivarStackDBModel, "ativar.stack.dbmodel")
    TARNEX_NCONFIG_CHAVE(LogarLogar, "logar.logar.txt")
    TARNEX_NCONFIG_CHAVE(NaoLimparConexao, "nao.limpar.conexao")
    TARNEX_NCONFIG_CHAVE(CheckMemory, "Check.memory")
    TARNEX_NCONFIG_CHAVE(EhViewsTec, "views.tec")
    TARNEX_NCONFIG_CHAVE(AcessoHomologacaoScandor, "acesso.homologacao.scandor")
    TARNEX_NCONFIG_CHAVE(EhLCDPR, "LCDPR.txt")
    TARNEX_NCONFIG_CHAVE(EhAPIBigDataHomologacao, "APIBIGDATAHomologacao.txt")
    TARNEX_NCONFIG_CHAVE(ZuviProcHomologacao, "ZuviProc.Homologacao")
    TARNEX_NCONFIG_CHAVE(EhTCEHomologacao, "tceesfingeonline")
    TARNEX_NCONFIG_CHAVE(AtivarConfigInteligente, "AtivarConfigInteligente.txt")
    TARNEX_NCONFIG_CHAVE(NaoDesconectarBanco, "nao.desconectar")
    TARNEX_NCONFIG_CHAVE(DesativarDevExpress, "desativar.devexpress")
    TARNEX_NCONFIG_CHAVE(EhTestComplete, "ehtestcomplete")
    TARNEX_NCONFIG_CHAVE(EhManutencaoPlanoEspec, "manutencao.planoespec")
    TARNEX_NCONFIG_CHAVE(EhProjeto, "projeto.txt")
    TARNEX_NCONFIG_CHAVE(EhImplantacao, "Implantacao.txt")
    TARNEX_NCONFIG_CHAVE(EhPrototipoZuviJob, "PrototipoZuviJob.Zuvi")
    TARNEX_NCONFIG_CHAVE(EhInverterAgendaZuvi, "InverterAgenda.Zuvi")
    TARNEX_NCONFIG_CHAVE(ZuviUsoInterno, "zuvi.uso.interno")
    TARNEX_NCONFIG_CHAVE(MongoLocal, "mongo.local")
    TARNEX_NCONFIG_CHAVE(DuplicaZuvi, "DuplicaZuvi.zuvi")
    TARNEX_NCONFIG_CHAVE(LogarRobo, "logar_robo")
    TARNEX_NCONFIG_CHAVE(CloudTrace, "cloud.trace")
    TARNEX_NCONFIG_CHAVE(HabilitaProcessoGNREE250, "habilitaGNRE.txt")
    TARNEX_NCONFIG_CHAVE(HabilitarConsultaCustoIndicadoresFolha, "HabilitarConsultaCustoIndicadoresFolha")
    TARNEX_NCONFIG_CHAVE(HabilitaTelaFerias, "habilitatela.ferias")
    TARNEX_NCONFIG_CHAVE(HabilitaLogDebugAssinatura, "GerarLogAssinatura.ini")
    TARNEX_NCONFIG_CHAVE(HabilitaNFSeAPITarnex, "NFSeAPITarnex")
    TARNEX_NCONFIG_CHAVE(ApuracaoImpostoPisCofinsJoin, "ApuracaoImpostoPisCofins.join.txt")
    TARNEX_NCONFIG_CHAVE(ApuracaoImpostoPisCofinsArredondamento,
                         "ApuracaoImpostoPisCofins.arredondamento.txt")
    TARNEX_NCONFIG_CHAVE(ImportarSomenteD500D510, "ImportarSomenteD500D510.txt")
    TARNEX_NCONFIG_CHAVE(EhAPIeCaCHomologacao, "apihomologacao.ecac")
    TARNEX_NCONFIG_CHAVE(IgnorarMd5Kivo, "md5kivo.ignorar")
    TARNEX_NCONFIG_CHAVE(PesquisaUsuarioDeskAntiga, "PesquisaUsuarioDesk.Antiga")
    TARNEX_NCONFIG_CHAVE(HabilitaAreaTrabalhoImportacao, "Habilita.AreaTrabalhoImportacao")
    TARNEX_NCONFIG_CHAVE(HabilitaEsocialOcultos, "Habilita.eSocialOcultos")
    TARNEX_NCONFIG_CHAVE(HabilitaLeiauteSimplificadoESocial, "habilita.simplificado")
    TARNEX_NCONFIG_CHAVE(UsarProvisaoFeriasEmDias, "UsarProvisaoFeriasEmDias")
    TARNEX_NCONFIG_CHAVE(ContabilizaProvisaoFeriasEmDias, "ContabilizaProvisaoFeriasEmDias")
    TARNEX_NCONFIG_CHAVE(UsarDPeSocial, "usardpesocial")
    TARNEX_NCONFIG_CHAVE(DesabilitarAtualizacaoGenerator, "Desabilitar.AtualizacaoGenerator")
    TARNEX_NCONFIG_CHAVE(GerarIDeSocialFixo, "geraridesocialfixo")
    TARNEX_NCONFIG_CHAVE(PodeLimparTabelaPesquisa, "PodeLimparTabelaPesquisa.Scandor")
    TARNEX_NCONFIG_CHAVE(HabilitarNfedownloadV1, "habilitar.nfedownloadV1")
    TARNEX_NCONFIG_CHAVE(HabilitarApuracaoDiaria, "HabilitarApuracaoDiaria")
    TARNEX_NCONFIG_CHAVE(EhAPICertificadoHomologacao, "APICertificado.Homologacao")
    TARNEX_NCONFIG_CHAVE(EhAPITransmissaoSNHomologacao, "APITransmissaoSN.Homologacao")
    TARNEX_NCONFIG_CHAVE(EhAPIDCTFWebHomologacao, "APIDCTFWeb.Homologacao")
    TARNEX_NCONFIG_CHAVE(EhProcurarVencimentoAntecipaPosterga, "ProcurarVencimentoAntecipaPosterga.Interno")
    TARNEX_NCONFIG_CHAVE(NaoValidarCharset, "NaoValidarCharset")
    TARNEX_NCONFIG_CHAVE(CriarMenuTodos, "CriarMenu.Todos")
    TARNEX_NCONFIG_CHAVE(CriarMenuTodostxt, "CriarMenuTodos.txt")
    TARNEX_NCONFIG_CHAVE(ForceTran, "ForceTran.txt")
    TARNEX_NCONFIG_CHAVE(TarnexBakcupPausado, "TarnexBakcup.pausado")
    TARNEX_NCONFIG_CHAVE(AntigoAtualizarDM, "antigo.atualizardm")
    TARNEX_NCONFIG_CHAVE(AreaNaoCreateAviso, "area.NaocreateAviso")
    TARNEX_NCONFIG_CHAVE(AreaNaoCreateMenu, "area.NaocreateMenu")
    TARNEX_NCONFIG_CHAVE(ConfigPerformance, "config.performance")
    TARNEX_NCONFIG_CHAVE(CreateCommandBiDirecional, "createcommand.bidirecional")
    TARNEX_NCONFIG_CHAVE(CtrlkIntermitenteDesligar, "ctrlkintermitente.desligar")
    TARNEX_NCONFIG_CHAVE(DataFixa, "data.fixa")
    TARNEX_NCONFIG_CHAVE(EhDataFixa, "data.fixa")
    TARNEX_NCONFIG_CHAVE(DeleteRegFK, "delete.reg.fk")
    TARNEX_NCONFIG_CHAVE(DesativarProxy, "desativar.proxy")
    TARNEX_NCONFIG_CHAVE(DesativarVerificacaoTransacao, "desativarverificacao.transacao")
    TARNEX_NCONFIG_CHAVE(LibpqDLL, "libpq.dll")
    TARNEX_NCONFIG_CHAVE(LogarNaoPausar, "logar.nao.pausar")
    TARNEX_NCONFIG_CHAVE(LogHttp, "loghttp")
    TARNEX_NCONFIG_CHAVE(nTamsaLigado, "nTamsaLigado")
    TARNEX_NCONFIG_CHAVE(NaoForcarPadroes, "nao.forcar.padroes")
    TARNEX_NCONFIG_CHAVE(NaoGravarSenha, "nao.gravar.senha")
    TARNEX_NCONFIG_CHAVE(ProgressoLogDebug, "progresso.logdebug")
    TARNEX_NCONFIG_CHAVE(SelecaoUnica, "selecao.unica")
    TARNEX_NCONFIG_CHAVE(TermoUso, "termo.uso")
    TARNEX_NCONFIG_CHAVE(SemUrgente, "semurgente.txt")
    TARNEX_NCONFIG_CHAVE(BaseEstatistica, "BaseEstatistica.txt")
#undef TARNEX_NCONFIG_CHAVE

    bool EhUsoInterno() {
        return LigadoUsoInterno();
    }
    bool EhNovoPapira() {
        return LigadoNovoPapira();
    }

    // One-shot switches: the marker file is deleted when found.
    bool HabilitaLogarManual() {
        return Ligado(QStringLiteral("habilita.logarmanual"), true);
    }
    bool LogarServico() {
        return Ligado(QStringLiteral("logarservico"), true);
    }
    bool EhZuviDatasDiferentes(QString& AConteudo);

    // Inverted switches: on while their marker file is absent.
    bool EhNPS() {
        return !Ligado(QStringLiteral("desabilitar.nps"), false);
    }
    bool UsarBlog() {
        return !Ligado(QStringLiteral("desabilitar.blog"), false);
    }
    bool SincronizarDorvelRedMineEmThead() {
        return !Ligado(QStringLiteral("nao.thread.dorvel"), false);
    }
    bool UsarDBCache() {
        return !Ligado(QStringLiteral("naousardb.cache"), false);
    }
    bool NaoRedmine() {
        return !Ligado(QStringLiteral("nao.redmine"), false);
    }

    // Fixed answers, no marker file.
    bool UsarTempo() const {
        return true;
    }
    bool DesativarACBR() const {
        return false;
    }

    // The fixed date of "data.fixa" (read without testing that the file exists: callers ask
    // EhDataFixa first). 1 February 2009 when the file's first line is empty or no date.
    TDateTime DataFixaData();
    // Line 2 of "data.fixa" as "h:n:s:z", or the time of now when the file has one line;
    // 01:01:00.000 when it is empty. A line 2 that is not four integers raises EConvertError.
    TDateTime DataFixaHora();
    TDateTime DataFixaDataHora();

    // The number in "nFisImpNFeLimparPessoa.txt", 30000 when absent or no number.
    Integer GetQtdeLimparPessoa();
    // The first line of "NPS.txt", untrimmed; empty when absent.
    QString NPSHomologacao();
    // The trimmed text of the switch's file while the switch is on; else empty.
    QString UsoLinkBigData();
    QString LinkTceHomologacao();
    QString NomeProjeto();
    QString LinkAPICertificadoHomologacao();
    QString LinkAPITransmissaoSNHomologacao();
    QString LinkAPIDCTFWebHomologacao();
    // On while "DadosLocalEcac.ini" exists; ASaida is then its full path, else empty.
    bool EhDadosLocalIniEcac(QString& ASaida);
    bool IntegraFeriasSemprePorDias(const QString& AVersao);

    // The host's DNS domain is one of the in-house names, or else the one-shot "skip.bkp".
    bool IgnorarBackup();
    // Whether AGrupo is one of the in-house names, ignoring case.
    bool EhGrupoTrabalhoInterno(const QString& AGrupo) const;

    // Marker-file probes made since the start or the last LimparCache.
    Int64 QtdeSondagens() const {
        return FSondagens.load(std::memory_order_relaxed);
    }
    // Forgets every cached answer.
    void LimparCache();

private:
    struct TCache {
        bool Valor = false;
        Cardinal Tempo = 0;  // tick count of the probe
        QString Conteudo;
    };
    struct THashNome {
        std::size_t operator()(const QString& S) const noexcept;
    };

    // The cached answer for ANome when it is still valid.
    const TCache* Valido(const QString& ANome, bool Servidor, Cardinal Agora) const;
    bool Sondar(const QString& Caminho);
    QString TextoSeLigado(const QString& AMarcador, const QString& AArquivo);

    mutable std::shared_mutex FLock;
    std::unordered_map<QString, TCache, THashNome> FCache;
    std::atomic<Int64> FSondagens{0};
};

namespace nUtilConfig {
// The process-wide instance, created on the first call; never freed by callers.
TnConfig& nConfig();

// Where DirUsu finds the user's documents folder in terminal-server mode (an empty function:
// the desktop's documents location).
using TFonteTexto = std::function<QString()>;
void DefinirFontePastaDocumentos(TFonteTexto Fonte);
// Where IgnorarBackup finds the host's DNS domain (an empty function: the host's own).
void DefinirFonteDominio(TFonteTexto Fonte);
// The in-house domain names of IgnorarBackup, empty by default.
void DefinirGruposTrabalhoInternos(const QStringList& Grupos);
QStringList GruposTrabalhoInternos();

// Empties the switch cache and puts the sources and the in-house names back (for tests).
void ReiniciarConfig();
}  // namespace nUtilConfig
