#include "video/encoder.h"

#include <QFile>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <vector>

namespace {

// A pipe of a megabyte takes a third of a frame at a time: far fewer turns between the two
// processes than the kernel's default of 64 KB.
constexpr int kPipeBytes = 1 << 20;

std::vector<std::string> EncoderCommand(const QString& output, QSize size, int rate) {
    return {"ffmpeg", "-nostdin", "-nostats", "-hide_banner", "-loglevel", "error",
            // The frames as ToYuv420 lays them out.
            "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size",
            std::to_string(size.width()) + "x" + std::to_string(size.height()), "-framerate",
            std::to_string(rate), "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc",
            "bt709", "-color_range", "tv", "-i", "pipe:0",
            // The show is still most of the time and text the rest: the animation tuning keeps
            // the strokes sharp, and a key frame every ten seconds lets a player seek.
            "-c:v", "libx264", "-preset", "superfast", "-tune", "animation", "-crf", "18", "-g",
            std::to_string(10 * rate), "-pix_fmt", "yuv420p",
            // x264 writes its version and settings into the stream: those units go.
            "-bsf:v", "filter_units=remove_types=6",
            // No metadata, no muxer's name or date; the index at the front, for playing while
            // it downloads.
            "-map_metadata", "-1", "-fflags", "+bitexact", "-flags:v", "+bitexact", "-movflags",
            "+faststart", "-f", "mp4", "-y", output.toStdString()};
}

// BT.709 in the limited range, in 65536ths: luma from 16 to 235 of a pixel, and chroma from 16
// to 240 of the sums of four pixels, whose mean it takes.
unsigned char Luma(QRgb pixel) {
    const int sum = 11966 * qRed(pixel) + 40254 * qGreen(pixel) + 4064 * qBlue(pixel);
    return static_cast<unsigned char>(((16 << 16) + sum + (1 << 15)) >> 16);
}
unsigned char Chroma(int fourPixelSum) {
    return static_cast<unsigned char>(((128 << 18) + fourPixelSum + (1 << 17)) >> 18);
}

}  // namespace

Encoder::Encoder(const QString& path, QSize size, int rate)
    : path_(path), partial_(path + ".partial"), size_(size) {
    QFile::remove(partial_);
    int ends[2];
    if (!said_.open() || pipe2(ends, O_CLOEXEC) != 0) {
        error_ = "cannot prepare the encoder: " + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    fcntl(ends[1], F_SETPIPE_SZ, kPipeBytes);
    // A write to an encoder that has stopped fails with EPIPE, which Add reports.
    std::signal(SIGPIPE, SIG_IGN);

    std::vector<std::string> command = EncoderCommand(partial_, size, rate);
    std::vector<char*> argv(command.size() + 1, nullptr);
    std::transform(command.begin(), command.end(), argv.begin(),
                   [](std::string& argument) { return argument.data(); });
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, said_.handle(), STDERR_FILENO);
    const int spawned = posix_spawnp(&encoder_, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    if (spawned != 0) {
        close(ends[1]);
        encoder_ = -1;
        error_ = "cannot start ffmpeg (" + QString::fromLocal8Bit(std::strerror(spawned)) +
                 "): install Debian's ffmpeg";
        return;
    }
    pipe_ = ends[1];
}

Encoder::~Encoder() {
    if (pipe_ >= 0) {
        close(pipe_);
    }
    if (encoder_ > 0) {
        kill(encoder_, SIGKILL);
        Ended();
    }
    QFile::remove(partial_);
}

bool Encoder::Add(const QImage& frame) {
    if (!error_.isEmpty()) {
        return false;
    }
    if (frame.size() != size_ || frame.format() != QImage::Format_RGB32) {
        error_ = "a frame is not of the video's size and format";
        return false;
    }
    if (frame.cacheKey() != converted_ || yuv_.isEmpty()) {
        yuv_ = ToYuv420(frame);
        converted_ = frame.cacheKey();
    }
    for (qsizetype sent = 0; sent < yuv_.size();) {
        const ssize_t written =
            write(pipe_, yuv_.constData() + sent, static_cast<std::size_t>(yuv_.size() - sent));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            error_ = "the encoder stopped: " + LastWords();
            return false;
        }
        sent += written;
    }
    return true;
}

bool Encoder::Finish() {
    if (!error_.isEmpty()) {
        return false;
    }
    close(pipe_);
    pipe_ = -1;
    if (!Ended()) {
        error_ = "the encoder stopped: " + LastWords();
        return false;
    }
    QFile::remove(path_);
    if (!QFile::rename(partial_, path_)) {
        error_ = "cannot put the video in place as " + path_;
        return false;
    }
    return true;
}

bool Encoder::Ended() {
    int status = 0;
    while (waitpid(encoder_, &status, 0) < 0 && errno == EINTR) {
    }
    encoder_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

QString Encoder::LastWords() {
    if (encoder_ > 0) {
        Ended();
    }
    said_.seek(0);
    const QStringList lines =
        QString::fromLocal8Bit(said_.readAll()).split('\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QString("it said nothing") : lines.last().trimmed();
}

QByteArray ToYuv420(const QImage& image) {
    const int width = image.width();
    const int height = image.height();
    const qsizetype lumaSize = static_cast<qsizetype>(width) * height;
    QByteArray yuv(lumaSize * 3 / 2, Qt::Uninitialized);
    auto* luma = reinterpret_cast<unsigned char*>(yuv.data());
    unsigned char* blue = luma + lumaSize;
    unsigned char* red = blue + lumaSize / 4;
    for (int y = 0; y < height; y += 2) {
        const auto* top = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const auto* bottom = reinterpret_cast<const QRgb*>(image.constScanLine(y + 1));
        unsigned char* lumaTop = luma + static_cast<qsizetype>(y) * width;
        unsigned char* lumaBottom = lumaTop + width;
        const qsizetype chromaRow = static_cast<qsizetype>(y / 2) * (width / 2);
        for (int x = 0; x < width; x += 2) {
            const QRgb four[] = {top[x], top[x + 1], bottom[x], bottom[x + 1]};
            lumaTop[x] = Luma(four[0]);
            lumaTop[x + 1] = Luma(four[1]);
            lumaBottom[x] = Luma(four[2]);
            lumaBottom[x + 1] = Luma(four[3]);
            int r = 0;
            int g = 0;
            int b = 0;
            for (const QRgb pixel : four) {
                r += qRed(pixel);
                g += qGreen(pixel);
                b += qBlue(pixel);
            }
            blue[chromaRow + x / 2] = Chroma(-6596 * r - 22189 * g + 28785 * b);
            red[chromaRow + x / 2] = Chroma(28785 * r - 26145 * g - 2640 * b);
        }
    }
    return yuv;
}
