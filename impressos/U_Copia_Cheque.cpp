#include "impressos/U_Copia_Cheque.h"

#include "frame/U_RotinasTexto.h"
#include "platform/core/NumberFormat.h"

namespace {

constexpr int TitulosPorPagina = 14;
const QString MascaraValor = QStringLiteral("#,###,##0.00");

class TPaginasCopia {
public:
    explicit TPaginasCopia(const TCopiaCheque& c) : c_(c) {}

    QStringList Escreve() {
        Cabecalho();
        int naPagina = 0;
        for (const TTituloCopia& t : c_.titulos) {
            if (naPagina == TitulosPorPagina) {
                Quebra();
                naPagina = 0;
            }
            linhas_ << Brancos(3) + t.codigoEspecie.rightJustified(5) + u' ' + t.numeroTitulo.rightJustified(8) + u' ' +
                           t.razaoSocial + u' ' + FormatFloat(MascaraValor, t.valorLiquido).rightJustified(12);
            ++naPagina;
        }
        Vazias((pagina_ == 1 ? 22 : 21) - naPagina);
        return linhas_;
    }

private:
    QString Copia() const { return FloatToStr(c_.numeroCopia) + u'/' + QString::number(pagina_); }
    QString Banco() const { return Brancos(12) + c_.nomeBanco.left(40); }
    QString Agencia() const { return Brancos(12) + c_.agencia + Brancos(44) + DateToStr(c_.data); }
    QString Nominal() const { return Brancos(29) + c_.nominal.left(45); }
    static QString Traco() { return Brancos(5) + ReplicaCaractere(u'=', 69); }
    void Vazias(int n) {
        for (int i = 0; i < n; ++i) linhas_ << QString();
    }

    void Cabecalho() {
        const QString extenso = c_.extenso.toUpper();
        linhas_ << Brancos(46) + QStringLiteral("Copia: ") + Copia() << Banco() << Agencia();
        Vazias(2);
        linhas_ << Brancos(8) + c_.documento.rightJustified(10) + Brancos(30) + FormatFloat(MascaraValor, c_.valor);
        Vazias(1);
        linhas_ << Brancos(7) + extenso.mid(0, 65) << Brancos(7) + extenso.mid(65, 100);
        Vazias(1);
        linhas_ << Nominal() << Traco();
    }

    void Quebra() {
        Vazias(4);
        linhas_ << QStringLiteral("       CONTINUA NA PROXIMA COPIA");
        Vazias(3);
        ++pagina_;
        linhas_ << QStringLiteral("       CONTINUACAO DA COPIA ANTERIOR         Copia: ") + Copia() << Banco() << Agencia();
        Vazias(8);
        linhas_ << Nominal() << Traco();
    }

    const TCopiaCheque& c_;
    QStringList linhas_;
    int pagina_ = 1;
};

}  // namespace

QStringList LinhasCopiaCheque(const TCopiaCheque& copia) { return TPaginasCopia(copia).Escreve(); }
