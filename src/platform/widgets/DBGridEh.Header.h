#pragma once

#include <QHeaderView>

class TDBGridEh;

// The title row: column titles, title buttons pressed in, and sort markers
// numbered in the marking order when several columns are marked.
class TDBGridEhHeader : public QHeaderView
{
public:
    explicit TDBGridEhHeader(TDBGridEh *grid);

    // Keyboard modifiers of the click being reported by sectionClicked.
    Qt::KeyboardModifiers ClickModifiers() const { return FModifiers; }

    QSize sizeHint() const override;

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TDBGridEh *FGrid;
    Qt::KeyboardModifiers FModifiers = Qt::NoModifier;
    int FPressed = -1;
};

// The row indicator: a marker at the current row.
class TDBGridEhIndicator : public QHeaderView
{
public:
    explicit TDBGridEhIndicator(TDBGridEh *grid);
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;

private:
    TDBGridEh *FGrid;
};
