// frmvideo.cpp - the video form and its resolution lists.
#include "frmvideo.h"
#include "ui_frmvideo.h"

#include <QEvent>

#include "defaultparams.h"
#include "formfields.h"
#include "valuetables.h"

using namespace camvalues;

// The main list uses the table's order as it is, so its rows must follow
// values(Table::MainResolution).
const std::vector<int32_t> &FrmVideo::mainResolutionCodes()
{
    return values(Table::MainResolution);
}

// Every read of the sub list and every write back go through this vector, so row i of
// comBoxSubResolution stands for kRows[i].
const std::vector<int32_t> &FrmVideo::subResolutionCodes()
{
    // The list offers 800 * 448 before 704 * 576 (the order installers know from the
    // cameras' own pages), so it is not the table's order.
    static const std::vector<int32_t> kRows = {ResolutionAppDefault, Resolution352x288, Resolution640x360,
                                               Resolution640x480,    Resolution800x448, Resolution704x576};
    return kRows;
}

FrmVideo::FrmVideo(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::FrmVideoClass>())
{
    ui_->setupUi(this);
    initForm();
    formfields::fitToContents(this);
}

FrmVideo::~FrmVideo() = default;

// Resolutions are located by their codes, while the codec is located by its row index alone.
void FrmVideo::initForm()
{
    const DevVideoPara &record = defaultParams().video;
    formfields::selectCode(ui_->comBoxMainResolution, mainResolutionCodes(), record.mainResolution);
    formfields::selectCode(ui_->comBoxSubResolution, subResolutionCodes(), record.subResolution);
    formfields::selectIndex(ui_->comBoxEncodingFormat, record.codec);
    formfields::setLockBox(ui_->ckLockDefaultParam, record.lockDefault, false);
}

void FrmVideo::on_btnOK_clicked()
{
    DevVideoPara record{};
    record.mainResolution = formfields::currentCode(ui_->comBoxMainResolution, mainResolutionCodes());
    record.subResolution = formfields::currentCode(ui_->comBoxSubResolution, subResolutionCodes());
    // The codec is stored as the row index, so reordering the encoding rows changes what
    // already-stored records mean.
    record.codec = ui_->comBoxEncodingFormat->currentIndex();
    record.lockDefault = formfields::flag(ui_->ckLockDefaultParam);
    // The whole video record is replaced, lock flag included.
    defaultParams().video = record;
    accept();
}

void FrmVideo::on_btnCancel_clicked()
{
    reject();
}

void FrmVideo::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui_->retranslateUi(this);
    }
    QDialog::changeEvent(event);
}
