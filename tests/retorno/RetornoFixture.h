#pragma once
// The host's return form over a database holding the payment items that
// the return fixtures refer to, with the fixtures edited line by line.

#include "hostsim/ProcessarRetorno.h"
#include "retorno/U_ProcessarRetornoBradesco.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"
#include "retorno/U_ProcessarRetornoSafra.h"
#include "retorno/U_ProcessarRetornoUnibanco.h"
#include "support/HostDb.h"
#include "support/TextLines.h"

#include <QTemporaryDir>
#include <functional>

using TLeitor = void (*)(TF_Processar_Retorno*&);

inline QString Fixture(const char* name) { return QStringLiteral(TARVELO_FIXTURES "/retorno/") + QString::fromLatin1(name); }

// Columns a to b of a line replaced by a text of their width.
inline void Troca(QString& linha, int de, int ate, const QString& texto) {
    linha.replace(de - 1, ate - de + 1, texto.leftJustified(ate - de + 1, u' ', true));
}

// A CNAB 240 record of the segment that completes the detail: the
// detail's first columns, and what FEBRABAN's Z writes (the authentication
// in 15-78, the protocol in 79-103).
inline QString Complemento(const QString& detalhe, QChar segmento) {
    return (detalhe.left(13) + segmento + QStringLiteral("AUTENTICACAO 7F3A9C0B22E1").leftJustified(64) +
            QStringLiteral("PROTOCOLO 2026121600042"))
        .leftJustified(240);
}

// The layout of a fixture, by its name.
inline const TArquivoRetorno& LeiauteDoFixture(const QString& nome) {
    if (nome.startsWith(u"BRADESCO")) return LeitorBradesco().Arquivo;
    if (nome.startsWith(u"SAFRA")) return LeitorSafra().Arquivo;
    if (nome.startsWith(u"UNIBANCO")) return LeitorUnibanco().Arquivo;
    return LeitorCNAB240().Arquivo;
}

// The trailers' counts made those of the lines, as the bank counts them
// when it writes a file of those lines.
inline void Reconta(QStringList& linhas, const TArquivoRetorno& a) {
    if (linhas.size() < 2) return;
    const auto conta = [](QString& linha, TColunas c, qsizetype n) {
        if (c.De > 0) Troca(linha, c.De, c.Ate, QString::number(n).rightJustified(c.Ate - c.De + 1, u'0'));
    };
    qsizetype lote = 0, lotes = 0, detalhes = 0;
    for (qsizetype i = 1; i + 1 < linhas.size(); ++i) {
        const QString tipo = linhas[i].mid(a.TipoRegistro.De - 1, 1);
        if (!a.TipoLote.isEmpty() && tipo == a.TipoLote) lote = 1;
        else if (!a.TipoTrailerLote.isEmpty() && tipo == a.TipoTrailerLote) {
            conta(linhas[i], a.RegistrosNoLote, ++lote);
            lote = 0;
            ++lotes;
        } else {
            if (lote) ++lote;
            ++detalhes;
        }
    }
    conta(linhas.last(), a.LotesNoTrailer, lotes);
    conta(linhas.last(), a.RegistrosNoTrailer, a.TrailerContaDetalhes ? detalhes : linhas.size());
}

class ProcessarRetornoTest : public HostDbTest {
protected:
    // Payment items 101 to 111 of titles 5001 to 5011 and modalities 7001
    // to 7011, of batch 1, sent to Banco do Brasil; the bank's return
    // already settled item 106. Item 112 is of batch 2, never sent.
    ProcessarRetornoTest() {
        host->Exec("INSERT INTO TORVA_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, CODIGO_BANCO) VALUES (1, 1)");
        host->Exec("INSERT INTO TORVA_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, SEQUENCIAL_CONTA_CORRENTE, SITUACAO) "
                   "VALUES (1, 1, 'E'), (2, 1, 'A')");
        host->Exec("WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 112) "
                   "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                   "SELECT i, CASE WHEN i = 112 THEN 2 ELSE 1 END, 4900 + i, 6900 + i, CASE WHEN i = 106 THEN 'O' END FROM n");
        EnviadoAo(1);
        retorno.Form.TipoRetorno = 7;
    }

    // The batches went to that bank, whose table has the codes the fixtures carry.
    void EnviadoAo(int banco) {
        host->Exec(QStringLiteral("UPDATE TORVA_FIN.CONTA_CORRENTE SET CODIGO_BANCO = %1 WHERE SEQUENCIAL_CONTA_CORRENTE = 1").arg(banco));
        host->Exec(QStringLiteral("WITH c(codigo) AS (VALUES ('00'), ('01'), ('02'), ('03'), ('AA'), ('AB'), ('AC'), ('AD'), ('AE'), "
                                  "('AG'), ('AN'), ('AP'), ('AR'), ('BD'), ('BW'), ('CC'), ('HA'), ('HF')) "
                                  "INSERT OR IGNORE INTO TORVA_FIN.OCORRENCIA_RETORNO (CODIGO_BANCO, DIGITO_BANCARIO) "
                                  "SELECT %1, codigo FROM c").arg(banco));
    }

    void Le(const QString& caminho, TLeitor leitor = ProcessarRetornoCNAB240) {
        retorno.Escolhe(caminho);
        TF_Processar_Retorno* form = &retorno.Form;
        leitor(form);
    }

    // The fixture with some of its lines changed, as a file of its own,
    // its trailers counting its lines unless the edit is of the counts.
    QString Editado(const std::function<void(QStringList&)>& edita) { return Editado("CNAB240_SEGMENTOS.RET", edita); }
    QString Editado(const char* fixture, const std::function<void(QStringList&)>& edita, bool reconta = true) {
        QStringList linhas = ReadLines(Fixture(fixture));
        edita(linhas);
        if (reconta) Reconta(linhas, LeiauteDoFixture(QLatin1String(fixture)));
        return Grava(linhas);
    }
    QString Grava(const QStringList& linhas) {
        const QString caminho = pasta.filePath(QStringLiteral("editado%1.RET").arg(++editados));
        WriteLines(caminho, linhas);
        return caminho;
    }

    // What a refused reading leaves: no row, and nothing to settle.
    bool NadaAProcessar() const { return retorno.Form.Q_Retorno->IsEmpty() && !retorno.Form.b_processa->isEnabled(); }

    // Each row of Q_Retorno as its columns' texts joined by "|".
    QStringList Linhas(std::initializer_list<const char*> colunas) {
        TQuery& q = *retorno.Form.Q_Retorno;
        QStringList linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList valores;
            for (const char* coluna : colunas) valores << q.FieldByName(QString::fromLatin1(coluna)).AsString();
            linhas << valores.join(u'|');
        }
        q.First();
        return linhas;
    }
    QStringList Favorecidos() {
        return Linhas({"ID", "FORNECEDOR", "CAMPO_TOTAL", "NUMERO_PAGAMENTO", "VALOR_DOCUMENTO", "VALOR_PAGAMENTO", "TIPO",
                       "TIPO_DOCUMENTO", "FORMA_PAGAMENTO", "NUMERO_TITULO", "ID_TITULO_PAGAR_MODALIDADE", "CODIGO_BANCO"});
    }
    QStringList Veredictos() {
        return Linhas({"ID", "IR1", "IR2", "IR3", "IR4", "IR5", "DATA_VENCIMENTO", "SITUACAO", "DATA_PAGAMENTO", "AGENDAMENTO"});
    }

    THostProcessarRetorno retorno;
    QTemporaryDir pasta;
    int editados = 0;
};
