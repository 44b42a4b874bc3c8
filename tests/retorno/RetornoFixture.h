#pragma once
// The host's return form over a database holding the payment items that
// the return fixtures refer to, with the fixtures edited line by line.

#include "hostsim/ProcessarRetorno.h"
#include "retorno/U_ProcessarRetornoCNAB240.h"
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

class ProcessarRetornoTest : public HostDbTest {
protected:
    // Payment items 101 to 111 of titles 5001 to 5011 and modalities 7001
    // to 7011; the bank's return already settled item 106.
    ProcessarRetornoTest() {
        host->Exec("WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 111) "
                   "INSERT INTO TORVA_FIN.ITEM_PAGAMENTO_ELETRONICO "
                   "SELECT i, 1, 4900 + i, 6900 + i, CASE WHEN i = 106 THEN 'O' END FROM n");
        retorno.Form.TipoRetorno = 7;
    }

    void Le(const QString& caminho, TLeitor leitor = ProcessarRetornoCNAB240) {
        retorno.Escolhe(caminho);
        TF_Processar_Retorno* form = &retorno.Form;
        leitor(form);
    }

    // The fixture with some of its lines changed, as a file of its own.
    QString Editado(const std::function<void(QStringList&)>& edita) { return Editado("CNAB240_SEGMENTOS.RET", edita); }
    QString Editado(const char* fixture, const std::function<void(QStringList&)>& edita) {
        QStringList linhas = ReadLines(Fixture(fixture));
        edita(linhas);
        return Grava(linhas);
    }
    QString Grava(const QStringList& linhas) {
        const QString caminho = pasta.filePath(QStringLiteral("editado%1.RET").arg(++editados));
        WriteLines(caminho, linhas);
        return caminho;
    }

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
