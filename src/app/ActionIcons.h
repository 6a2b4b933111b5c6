#pragma once

#include <QIcon>
#include <QList>

// The main window's action images (its image list), 16 x 16, by image index:
// 0 add, 1 list types, 2 cash types, 3 delete, 4 edit.
QList<QIcon> CommonImages();
