/*
 * Makes the Japanese font and shrinks a font until a line or a wrapped text fits. Both fitting
 * functions share one search that starts at the given size, measures and steps down, so the result
 * is never larger than the font passed in; they differ only in how they measure.
 */
#include "ui/window_fonts.h"

#include <QFontMetrics>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

namespace kivo::ui {

QFont JapaneseUiFont(qreal point_size) {
    QFont font;
    font.setFamilies({QStringLiteral("MS UI Gothic"), QStringLiteral("Noto Sans CJK JP"),
                      QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic"),
                      QStringLiteral("sans-serif")});
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(point_size);
    return font;
}

namespace {

constexpr qreal kSmallestPoints = 6;
constexpr qreal kPointStep = 0.25;

// The largest size from `font`'s own downwards at which `fits` holds, or the smallest size.
template <typename Fits>
QFont LargestFitting(QFont font, Fits fits) {
    // A font that reaches 6 points is returned without a test, so the text may still overflow:
    // 6.25 fails, becomes 6, and the loop ends.
    while (font.pointSizeF() > kSmallestPoints && !fits(font))
        font.setPointSizeF(font.pointSizeF() - kPointStep);
    return font;
}

qreal WrappedHeight(const QFont& font, const QString& paragraph, qreal width) {
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it is set before the height is read
        // and the next line begins.
        line.setLineWidth(width);
        line.setLeadingIncluded(true);  // as the text boxes lay their lines out
        height += line.height();
    }
    layout.endLayout();
    return height;
}

}  // namespace

QFont FontFittingHeight(const QFont& font, int pixels) {
    return LargestFitting(font,
                          [pixels](const QFont& f) { return QFontMetrics(f).height() <= pixels; });
}

QFont FontFittingText(const QFont& font, const QString& text, QSize area) {
    // QTextLayout does not break at LF, so each paragraph is measured alone and the heights are
    // added.
    const QStringList paragraphs = text.split(u'\n');
    return LargestFitting(font, [&](const QFont& f) {
        qreal height = 0;
        for (const QString& paragraph : paragraphs)
            height += WrappedHeight(f, paragraph, area.width());
        return height <= area.height();
    });
}

}  // namespace kivo::ui
