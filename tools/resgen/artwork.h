#pragma once

#include <QImage>
#include <QString>
#include <QVector>

// The program's own pictures, drawn with QPainter on transparent ARGB images.
namespace artwork {

struct Picture
{
    QString fileName;
    QImage image;
};

// The eight embedded pictures, at their fixed pixel sizes.
QVector<Picture> embeddedPictures();

// The application icon (the eye emblem without the word mark), size x size.
QImage appIcon(int size);

}  // namespace artwork
