/*
 * libQvVimoraTag: clip tagging for moving photos.
 *
 * A camera stack creates one analyzer per stream with VimoraTagInit, feeds it
 * every preview frame with VimoraTagProcess, asks for the tags of a saved clip
 * with VimoraTagGetTag, clears it for a new stream with VimoraTagReset and
 * destroys it with VimoraTagDeinit. Every function returns 0 on success and -1
 * on failure; failures are explained in the Android log (on a workstation: one
 * line per message on standard error).
 *
 * Every record below is packed (1-byte alignment), little-endian, with 8-byte
 * pointers. Flags that the camera stack fills are plain bytes: 0 is false, any
 * other value is true.
 */
#ifndef QV_VIMORA_TAG_H
#define QV_VIMORA_TAG_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__) || defined(__clang__)
#define VIMORATAG_API __attribute__((visibility("default")))
#else
#define VIMORATAG_API
#endif

#define VIMORATAG_MAX_OBJECTS 10
#define VIMORATAG_MAX_SCENES 5
#define VIMORATAG_KEYPOINTS 14
#define VIMORATAG_MAX_TRANS_SLICES 45

#pragma pack(push, 1)

/* ---- Parameter records of the exported functions ---------------------- */

typedef struct InitParam {
  const char* configPath; /* XML configuration file; must not be null */
  uint8_t reserved[24];   /* not read */
} InitParam;

struct FrameInputInfo;
struct FrameOutputInfo;
struct TagInputInfo;
struct TagOutputInfo;

typedef struct ProcessParam {
  uint8_t heatEscape;                 /* heat-escape request; only bit 0 counts */
  struct FrameInputInfo* inputInfo;   /* the frame to analyse (read only) */
  struct FrameOutputInfo* outputInfo; /* receives the two per-frame results */
  uint8_t reserved[16];               /* not read */
} ProcessParam;

typedef struct GetTagParam {
  struct TagInputInfo* inputInfo;   /* which clip (read only) */
  struct TagOutputInfo* outputInfo; /* receives the clip's tags */
  uint8_t reserved[16];             /* not read */
} GetTagParam;

/* ---- Frame input record ------------------------------------------------ */

typedef struct BoxInfo {
  int32_t xmin; /* pixels */
  int32_t ymin;
  int32_t xmax;
  int32_t ymax;
  float conf; /* detector confidence */
} BoxInfo;

typedef struct KeyPoint {
  float x;
  float y;
  float score; /* visible from 0.5 on */
} KeyPoint;

typedef struct PersonInfo {
  int32_t person_id;                             /* tracking id */
  uint8_t person_isBodyExist;                    /* a body was found */
  uint8_t person_isFaceExist;                    /* a face was found */
  uint8_t person_isSmile;                        /* smiling */
  uint8_t person_isChild;                        /* child */
  uint8_t person_isOpenEye;                      /* eyes open */
  uint8_t person_isDecorous;                     /* decorous expression */
  uint8_t person_isMainPeople;                   /* main person of the frame */
  uint8_t person_isValidPeople;                  /* usable person */
  uint8_t person_isCurrentMatch;                 /* not used */
  float person_smileScore;                       /* smile score */
  float openEyeScore;                            /* eye-open score */
  float decorousScore;                           /* decorous score */
  double faceArea;                               /* relative face area; usable when > 0 */
  uint8_t reserved0[8];                          /* not read */
  int32_t person_pose[3];                        /* not used */
  BoxInfo person_faceBox;                        /* face box */
  BoxInfo person_bodyBbox;                       /* body box */
  KeyPoint person_bodyKpts[VIMORATAG_KEYPOINTS]; /* body key points */
  uint8_t reserved1[27];                         /* not read */
} PersonInfo;

typedef struct AnimalInfo {
  int32_t animal_id;          /* tracking id */
  uint8_t animal_isFaceExist; /* not used */
  int32_t animal_cls;         /* not used */
  BoxInfo animal_faceBox;     /* face box, scored for frames without persons */
  BoxInfo animal_bodyBbox;    /* not used */
  uint8_t reserved[15];       /* not read */
} AnimalInfo;

typedef struct ObjectInfo {
  int32_t ordinaryObj_id; /* id */
  int32_t cls;            /* object class */
  BoxInfo bbox;           /* box */
  uint8_t reserved[4];    /* not read */
} ObjectInfo;

typedef struct SceneConf {
  int32_t scene;    /* scene class id */
  float confidence; /* classifier confidence */
} SceneConf;

typedef struct GyroInfo {
  float x; /* angular velocity around x */
  float y;
  float z;
} GyroInfo;

typedef struct ImageInfo {
  uint8_t* data; /* NV12: h luma rows, then h/2 UV rows, stride stridew */
  uint8_t reserved[8];
  uint64_t ds;      /* buffer size in bytes (raw dump only) */
  uint32_t w;       /* width in pixels */
  uint32_t h;       /* height in pixels */
  uint32_t stridew; /* row stride in bytes; at least w */
  uint32_t stridel; /* not used */
  uint32_t channel; /* not used */
  int32_t format;   /* not used */
} ImageInfo;

typedef struct IqaInfo {
  uint8_t isFyroMove; /* not used */
  float clarity;      /* clarity score */
  float layout;       /* layout (symmetry) score */
  int32_t faceScore;  /* replaced by the computed face score when persons exist */
} IqaInfo;

typedef struct TransInfo {
  int64_t time;         /* detector result time; logged only */
  int64_t encodeTime;   /* not used */
  int32_t type;         /* 0..7; 3 and 4 form transition slices */
  int32_t detailType;   /* 0..9; logged only */
  uint8_t reserved[10]; /* kept with the transition block */
} TransInfo;

typedef struct ActionInfo {
  uint8_t isJump;   /* a jump was detected */
  int64_t jumpTime; /* frameTime of the frame that shows the jump */
  float jumpScore;  /* jump score */
} ActionInfo;

typedef struct MotionInfo {
  int32_t cls;    /* not used */
  float qvmotion; /* not used */
  uint8_t reserved[4];
  double morphy; /* not used */
} MotionInfo;

typedef struct ObjectSet {
  int32_t personCnt;     /* valid entries of person, at most 10 */
  int32_t animalCnt;     /* valid entries of animal, at most 10 */
  int32_t animalBodyCnt; /* animals found by body; a count only */
  int32_t ordinatyCnt;   /* valid entries of ordinaryObj, at most 10 */
  PersonInfo person[VIMORATAG_MAX_OBJECTS];
  AnimalInfo animal[VIMORATAG_MAX_OBJECTS];
  ObjectInfo ordinaryObj[VIMORATAG_MAX_OBJECTS];
} ObjectSet;

typedef struct ThemeInfo {
  uint8_t detFrame; /* scene classifier flag; carried, not interpreted */
  int32_t valid;    /* scene classifier flag; carried, not interpreted */
  int32_t cnt;      /* valid entries of theme, at most 5 */
  SceneConf theme[VIMORATAG_MAX_SCENES];
} ThemeInfo;

typedef struct FrameInputInfo {
  int32_t cameraid;     /* 0, 1, 2, or 15 for the front camera */
  uint8_t isFront;      /* front-camera frame */
  int32_t angle;        /* 0, 90, 180 or 270 */
  int32_t exposureTime; /* must not be negative */
  float luxIndex;       /* larger is darker */
  int64_t frameTime;    /* frame timestamp, unit of the tag request */
  int32_t frameNumber;  /* running frame number */
  GyroInfo gyroInfo;    /* angular velocity */
  ImageInfo image;      /* downscaled NV12 image */
  IqaInfo iqa;          /* image quality */
  TransInfo trans;      /* transition detector result */
  ActionInfo action;    /* jump detector result */
  MotionInfo motion;    /* not used */
  ObjectSet object;     /* persons, animals, objects */
  ThemeInfo theme;      /* scene classifier results */
} FrameInputInfo;

/* ---- Frame output record ----------------------------------------------- */

typedef struct FrameResult {
  int32_t type;        /* 1: fast motion, 2: light level */
  int32_t value;       /* fast motion 1/0; light level 1 (light) / 0 (dark) */
  uint8_t reserved[8]; /* never written by the library */
} FrameResult;

typedef struct FrameOutputInfo {
  FrameResult results[2];
} FrameOutputInfo;

/* ---- Tag request and tag result ---------------------------------------- */

typedef struct TagInputInfo {
  int32_t id;               /* clip id; not negative */
  int64_t startTimestamp;   /* first frame time of the clip */
  int64_t endTimestamp;     /* last frame time of the clip */
  int64_t captureTimestamp; /* still capture time, inside the window */
} TagInputInfo;

typedef struct TransSlice {
  int64_t transFrameStartTime; /* frameTime of the run's first frame */
  int64_t transFrameEndTime;   /* frameTime of the run's last frame */
  int32_t reserved0;
  int32_t transType;       /* 3 or 4 */
  int32_t detailTransType; /* always 0 */
  int32_t reserved1;
} TransSlice;

typedef struct TagOutputInfo {
  float scoreResult;  /* clip score of the best frame */
  uint8_t simResult;  /* 1: repeats one of the last ten clips */
  int32_t transCount; /* valid slices, 0..45; only these slots are written */
  TransSlice transSlice[VIMORATAG_MAX_TRANS_SLICES];
  int32_t single;     /* always 0 */
  int32_t clipScene;  /* scene class id, or a music style id */
  int32_t themeScene; /* theme id, or a music style id */
} TagOutputInfo;

#pragma pack(pop)

/* ---- Exported functions ------------------------------------------------ */

/* Creates an analyzer from the configuration file named by param. */
VIMORATAG_API int32_t VimoraTagInit(void** handle, const InitParam* param, uint64_t paramSize);
/* Analyses one preview frame and writes its two results. */
VIMORATAG_API int32_t VimoraTagProcess(void* handle, const ProcessParam* param, uint64_t paramSize);
/* Tags the clip whose window the request names. */
VIMORATAG_API int32_t VimoraTagGetTag(void* handle, const GetTagParam* param, uint64_t paramSize);
/* Clears the per-stream state; keeps configuration and buffers. */
VIMORATAG_API int32_t VimoraTagReset(void* handle);
/* Destroys the analyzer and sets *handle to null. */
VIMORATAG_API int32_t VimoraTagDeinit(void** handle);
/* "VimoraTag Version V1.2"; a constant, never to be freed. */
VIMORATAG_API const char* GetVersion(void);

/* ---- Layout checks ----------------------------------------------------- */

#ifdef __cplusplus
#define VIMORATAG_ASSERT(cond, msg) static_assert(cond, msg)
#else
#define VIMORATAG_ASSERT(cond, msg) _Static_assert(cond, msg)
#endif

VIMORATAG_ASSERT(sizeof(void*) == 8, "the records need 8-byte pointers");
VIMORATAG_ASSERT(sizeof(InitParam) == 32, "InitParam");
VIMORATAG_ASSERT(sizeof(ProcessParam) == 33, "ProcessParam");
VIMORATAG_ASSERT(offsetof(ProcessParam, inputInfo) == 1, "ProcessParam.inputInfo");
VIMORATAG_ASSERT(offsetof(ProcessParam, outputInfo) == 9, "ProcessParam.outputInfo");
VIMORATAG_ASSERT(sizeof(GetTagParam) == 32, "GetTagParam");
VIMORATAG_ASSERT(offsetof(GetTagParam, outputInfo) == 8, "GetTagParam.outputInfo");
VIMORATAG_ASSERT(sizeof(BoxInfo) == 20, "BoxInfo");
VIMORATAG_ASSERT(sizeof(KeyPoint) == 12, "KeyPoint");
VIMORATAG_ASSERT(sizeof(SceneConf) == 8, "SceneConf");
VIMORATAG_ASSERT(sizeof(PersonInfo) == 288, "PersonInfo");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_isBodyExist) == 4, "PersonInfo.isBodyExist");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_isCurrentMatch) == 12, "PersonInfo.isCurrentMatch");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_smileScore) == 13, "PersonInfo.smileScore");
VIMORATAG_ASSERT(offsetof(PersonInfo, openEyeScore) == 17, "PersonInfo.openEyeScore");
VIMORATAG_ASSERT(offsetof(PersonInfo, decorousScore) == 21, "PersonInfo.decorousScore");
VIMORATAG_ASSERT(offsetof(PersonInfo, faceArea) == 25, "PersonInfo.faceArea");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_pose) == 41, "PersonInfo.pose");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_faceBox) == 53, "PersonInfo.faceBox");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_bodyBbox) == 73, "PersonInfo.bodyBbox");
VIMORATAG_ASSERT(offsetof(PersonInfo, person_bodyKpts) == 93, "PersonInfo.bodyKpts");
VIMORATAG_ASSERT(offsetof(PersonInfo, reserved1) == 261, "PersonInfo.reserved1");
VIMORATAG_ASSERT(sizeof(AnimalInfo) == 64, "AnimalInfo");
VIMORATAG_ASSERT(offsetof(AnimalInfo, animal_cls) == 5, "AnimalInfo.cls");
VIMORATAG_ASSERT(offsetof(AnimalInfo, animal_faceBox) == 9, "AnimalInfo.faceBox");
VIMORATAG_ASSERT(offsetof(AnimalInfo, animal_bodyBbox) == 29, "AnimalInfo.bodyBbox");
VIMORATAG_ASSERT(offsetof(AnimalInfo, reserved) == 49, "AnimalInfo.reserved");
VIMORATAG_ASSERT(sizeof(ObjectInfo) == 32, "ObjectInfo");
VIMORATAG_ASSERT(offsetof(ObjectInfo, bbox) == 8, "ObjectInfo.bbox");
VIMORATAG_ASSERT(sizeof(FrameInputInfo) == 4074, "FrameInputInfo");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, isFront) == 4, "FrameInputInfo.isFront");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, angle) == 5, "FrameInputInfo.angle");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, exposureTime) == 9, "FrameInputInfo.exposureTime");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, luxIndex) == 13, "FrameInputInfo.luxIndex");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, frameTime) == 17, "FrameInputInfo.frameTime");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, frameNumber) == 25, "FrameInputInfo.frameNumber");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, gyroInfo) == 29, "FrameInputInfo.gyroInfo");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, image) == 41, "FrameInputInfo.image");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, image.ds) == 57, "FrameInputInfo.image.ds");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, image.w) == 65, "FrameInputInfo.image.w");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, image.h) == 69, "FrameInputInfo.image.h");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, image.stridew) == 73, "FrameInputInfo.image.stridew");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, image.format) == 85, "FrameInputInfo.image.format");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, iqa) == 89, "FrameInputInfo.iqa");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, iqa.clarity) == 90, "FrameInputInfo.iqa.clarity");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, iqa.layout) == 94, "FrameInputInfo.iqa.layout");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, iqa.faceScore) == 98, "FrameInputInfo.iqa.faceScore");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, trans) == 102, "FrameInputInfo.trans");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, trans.type) == 118, "FrameInputInfo.trans.type");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, trans.detailType) == 122, "FrameInputInfo.trans.detailType");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, trans.reserved) == 126, "FrameInputInfo.trans.reserved");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, action) == 136, "FrameInputInfo.action");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, action.jumpTime) == 137, "FrameInputInfo.action.jumpTime");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, action.jumpScore) == 145, "FrameInputInfo.action.jumpScore");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, motion) == 149, "FrameInputInfo.motion");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, motion.morphy) == 161, "FrameInputInfo.motion.morphy");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, object) == 169, "FrameInputInfo.object");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, object.ordinatyCnt) == 181, "FrameInputInfo.object.ordinatyCnt");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, object.person) == 185, "FrameInputInfo.object.person");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, object.animal) == 3065, "FrameInputInfo.object.animal");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, object.ordinaryObj) == 3705, "FrameInputInfo.object.ordinaryObj");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, theme) == 4025, "FrameInputInfo.theme");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, theme.valid) == 4026, "FrameInputInfo.theme.valid");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, theme.cnt) == 4030, "FrameInputInfo.theme.cnt");
VIMORATAG_ASSERT(offsetof(FrameInputInfo, theme.theme) == 4034, "FrameInputInfo.theme.theme");
VIMORATAG_ASSERT(sizeof(FrameResult) == 16, "FrameResult");
VIMORATAG_ASSERT(sizeof(FrameOutputInfo) == 32, "FrameOutputInfo");
VIMORATAG_ASSERT(sizeof(TagInputInfo) == 28, "TagInputInfo");
VIMORATAG_ASSERT(offsetof(TagInputInfo, startTimestamp) == 4, "TagInputInfo.startTimestamp");
VIMORATAG_ASSERT(offsetof(TagInputInfo, endTimestamp) == 12, "TagInputInfo.endTimestamp");
VIMORATAG_ASSERT(offsetof(TagInputInfo, captureTimestamp) == 20, "TagInputInfo.captureTimestamp");
VIMORATAG_ASSERT(sizeof(TransSlice) == 32, "TransSlice");
VIMORATAG_ASSERT(offsetof(TransSlice, transType) == 20, "TransSlice.transType");
VIMORATAG_ASSERT(offsetof(TransSlice, detailTransType) == 24, "TransSlice.detailTransType");
VIMORATAG_ASSERT(sizeof(TagOutputInfo) == 1461, "TagOutputInfo");
VIMORATAG_ASSERT(offsetof(TagOutputInfo, simResult) == 4, "TagOutputInfo.simResult");
VIMORATAG_ASSERT(offsetof(TagOutputInfo, transCount) == 5, "TagOutputInfo.transCount");
VIMORATAG_ASSERT(offsetof(TagOutputInfo, transSlice) == 9, "TagOutputInfo.transSlice");
VIMORATAG_ASSERT(offsetof(TagOutputInfo, single) == 1449, "TagOutputInfo.single");
VIMORATAG_ASSERT(offsetof(TagOutputInfo, clipScene) == 1453, "TagOutputInfo.clipScene");
VIMORATAG_ASSERT(offsetof(TagOutputInfo, themeScene) == 1457, "TagOutputInfo.themeScene");

#ifdef __cplusplus
}
#endif

#endif /* QV_VIMORA_TAG_H */
