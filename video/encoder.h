#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QTemporaryFile>

#include <sys/types.h>

// FFmpeg's command, encoding frames into an MP4 file: H.264 in yuv420p (BT.709, limited range),
// which slide programs, televisions, phones and browsers all play. Its settings are fixed, and
// the file carries no date, path or encoder version, so that the same frames give the same
// bytes. It writes beside the file, under a name of its own, and puts the file in place only
// once the encoder has finished it: a file cut short is never left under the file's name.
//
// The frames go to it through a pipe, already in the encoder's own layout, and a frame that
// shows what the one before it showed is not converted again: most of the show stands still.
class Encoder {
  public:
    // Starts the encoder for frames of `size` pixels at `rate` a second; Error() says why it
    // did not start.
    Encoder(const QString& path, QSize size, int rate);
    ~Encoder();
    Encoder(const Encoder&) = delete;
    Encoder& operator=(const Encoder&) = delete;

    // Hands one frame (RGB32, of the size given) to the encoder; false, and Error() says why,
    // when it has stopped.
    bool Add(const QImage& frame);
    // Ends the stream and waits for the file; false, and Error() says why, when it is not whole.
    bool Finish();
    const QString& Error() const { return error_; }

  private:
    // Waits for the encoder to end; whether it ended well.
    bool Ended();
    // What the encoder last said, for a line that says why it stopped.
    QString LastWords();

    QString path_;
    QString partial_;
    QSize size_;
    QTemporaryFile said_;
    pid_t encoder_ = -1;
    int pipe_ = -1;
    qint64 converted_ = 0;  // the cache key of the frame in yuv_
    QByteArray yuv_;
    QString error_;
};

// An RGB32 image as planar YUV 4:2:0 in BT.709's limited range, each chroma sample the mean of
// its four pixels. The image's width and height are even.
QByteArray ToYuv420(const QImage& image);
