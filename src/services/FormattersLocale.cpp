/*
 * Binds the string formatters to Qt's default locale. Counts and percentages use its digits,
 * decimal point and percent sign, and dates use its long date and short time formats, turned into
 * a medium date and a time without seconds.
 */
#include "services/Formatters.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace plenwick {

std::string formatCount(std::int64_t count) {
    return QLocale().toString(static_cast<qlonglong>(count)).toStdString();
}

std::string formatPercent(double fraction) {
    const QLocale locale;
    // Qt gives the sign but not its place; these languages write it after a space.
    QString pattern = QStringLiteral("%1") + locale.percent();
    switch (locale.language()) {
    case QLocale::French: case QLocale::German: case QLocale::Swedish: case QLocale::NorwegianBokmal:
    case QLocale::Danish: case QLocale::Finnish: case QLocale::Spanish: case QLocale::Czech:
    case QLocale::Russian: case QLocale::Polish:
        // These languages get a no-break space before the sign ("26 %"), so the two never wrap
        // apart.
        pattern = QStringLiteral("%1") + QChar(0x00A0) + locale.percent();
        break;
    case QLocale::Turkish:
        // Turkish puts the sign first: "%26".
        pattern = locale.percent() + QStringLiteral("%1");
        break;
    default:
        break;
    }
    return formatPercent(fraction, locale.decimalPoint().toStdString(), pattern.toStdString());
}

namespace {

QDateTime localMoment(double seconds) {
    // Seconds become milliseconds, read in the local time zone.
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(seconds * 1000.0));
}

QString mediumDate(const QLocale& locale, const QDate& date) {
    return locale.toString(date, QString::fromStdString(mediumDatePattern(locale.dateFormat(QLocale::LongFormat).toStdString())));
}

} // namespace

std::string formatMediumDate(double seconds) {
    return mediumDate(QLocale(), localMoment(seconds).date()).toStdString();
}

std::string formatMediumDateAndShortTime(double seconds) {
    const QLocale locale;
    const QDateTime when = localMoment(seconds);
    QString time = locale.timeFormat(QLocale::ShortFormat);
    static const QRegularExpression secondsField(QStringLiteral("[:.]ss")); // made once: the inspector asks often
    // Removes the seconds with the colon or dot before them: "HH:mm:ss" becomes "HH:mm".
    time.remove(secondsField);
    return (mediumDate(locale, when.date()) + QLatin1Char(' ') + locale.toString(when.time(), time)).toStdString();
}

} // namespace plenwick
