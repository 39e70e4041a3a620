"""The files outside the sheets: the boost bubbles (particle plist and texture) and the pictures
sent with a tweet."""
import os
import plistlib

import art
import svg

# Bubbles rise from the bottom edge over the whole screen while a boost runs. The game puts the
# emitter's source at (W/2, H); the node itself sits one tall screen lower (568 points), so the
# bubbles are born at (or, on the shorter screen, just below) the bottom edge.
BUBBLES = {
    "configName": "boost_bubbles",
    "maxParticles": 60,
    "duration": -1.0,
    "emitterType": 0,
    "angle": 90.0, "angleVariance": 12.0,
    "speed": 85.0, "speedVariance": 30.0,
    "gravityx": 0.0, "gravityy": 6.0,
    "radialAcceleration": 0.0, "radialAccelVariance": 0.0,
    "tangentialAcceleration": 0.0, "tangentialAccelVariance": 10.0,
    "rotationIsDir": False,
    "sourcePositionx": 0.0, "sourcePositiony": -568.0,
    "sourcePositionVariancex": 160.0, "sourcePositionVariancey": 0.0,
    "particleLifespan": 7.5, "particleLifespanVariance": 1.5,
    "startParticleSize": 18.0, "startParticleSizeVariance": 10.0,
    "finishParticleSize": 26.0, "finishParticleSizeVariance": 10.0,
    "rotationStart": 0.0, "rotationStartVariance": 0.0,
    "rotationEnd": 0.0, "rotationEndVariance": 0.0,
    "startColorRed": 1.0, "startColorGreen": 1.0, "startColorBlue": 1.0, "startColorAlpha": 0.9,
    "startColorVarianceRed": 0.0, "startColorVarianceGreen": 0.0, "startColorVarianceBlue": 0.0,
    "startColorVarianceAlpha": 0.1,
    "finishColorRed": 1.0, "finishColorGreen": 1.0, "finishColorBlue": 1.0, "finishColorAlpha": 0.0,
    "finishColorVarianceRed": 0.0, "finishColorVarianceGreen": 0.0, "finishColorVarianceBlue": 0.0,
    "finishColorVarianceAlpha": 0.0,
    "blendFuncSource": 770, "blendFuncDestination": 771,  # GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA
    "textureFileName": "bubble.png",
}

TWEET_SIZE = (480, 250)


def build_extras(root, rasterise, save_png, write_bytes):
    shared = os.path.join(root, "for_iOS")
    write_bytes(os.path.join(shared, "bubble.plist"),
                plistlib.dumps(BUBBLES, fmt=plistlib.FMT_XML, sort_keys=True))
    for res, scale in (("retina", 2), ("normal", 1)):
        doc = svg.document(32, 32, art.bubble())
        save_png(rasterise(doc, 32 * scale, 32 * scale), os.path.join(shared, res, "bubble.png"))
    w, h = TWEET_SIZE
    for n in range(1, 6):
        doc = svg.document(w, h, art.tweet_picture(n, w, h))
        save_png(rasterise(doc, w, h), os.path.join(shared, "gobu_tweet_pop%d.png" % n))
