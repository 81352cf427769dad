// High-dynamic-range post-processing: luminance measurement and adaptation,
// bright pass, blurs, bloom, star streaks and the final tone-mapped picture.
// Every technique is one pixel-shader pass over a full-screen quad.

static const int MAX_SAMPLES = 16;
static const float BRIGHT_PASS_THRESHOLD = 5.0;
static const float BRIGHT_PASS_OFFSET = 10.0;
static const float3 LUMINANCE_VECTOR = float3(0.2125, 0.7154, 0.0721);
static const float3 BLUE_SHIFT_VECTOR = float3(1.05, 0.97, 1.27);

float2 g_avSampleOffsets[16];
float4 g_avSampleWeights[16];
float g_fMiddleGray = 0.5;
float g_fElapsedTime = 0.0;
float gNewRTFlag = 1.0;
bool EnableBlueShift = true;
bool EnableToneMap = true;
bool EnableManualExposure = false;
float g_fManualExposure = 1.9;
float g_fBloomScale = 1.0;
float g_fStarScale = 0.5;

// What the fixed-function vertex stage hands every pass: the colours are
// declared so that the coordinates arrive in their own place.
struct PS_IN {
    float4 diffuse : COLOR0;
    float4 specular : COLOR1;
    float2 tex : TEXCOORD0;
};

sampler2D s0 : register(s0);
sampler2D s1 : register(s1);
sampler2D s2 : register(s2);
sampler2D s3 : register(s3);
sampler2D s4 : register(s4);
sampler2D s5 : register(s5);
sampler2D s6 : register(s6);
sampler2D s7 : register(s7);

float4 SampleAvgLum(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float logSum = 0.0;
    for (int i = 0; i < 9; i++) {
        float3 sample = tex2D(s0, tex + g_avSampleOffsets[i]).rgb;
        logSum += log(dot(sample, LUMINANCE_VECTOR) + 0.0001);
    }
    logSum /= 9.0;
    return float4(logSum, logSum, logSum, 1.0);
}

float MeanOf16(float2 tex) {
    float sum = 0.0;
    for (int i = 0; i < 16; i++) {
        sum += tex2D(s0, tex + g_avSampleOffsets[i]).r;
    }
    return sum / 16.0;
}

float4 ResampleAvgLum(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float mean = MeanOf16(tex);
    return float4(mean, mean, mean, 1.0);
}

float4 ResampleAvgLumExp(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float mean = exp(MeanOf16(tex));
    return float4(mean, mean, mean, 1.0);
}

float4 CalculateAdaptedLum(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float adapted = tex2D(s0, float2(0.5, 0.5)).r;
    float current = tex2D(s1, float2(0.5, 0.5)).r * gNewRTFlag;
    float next = adapted + (current - adapted) * (1.0 - pow(0.999, 30.0 * g_fElapsedTime));
    return float4(next, next, next, 1.0);
}

float4 DownScale4x4(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float4 sum = 0.0;
    for (int i = 0; i < 16; i++) {
        sum += tex2D(s0, tex + g_avSampleOffsets[i]);
    }
    return sum / 16.0;
}

float4 DownScale2x2(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float4 sum = 0.0;
    for (int i = 0; i < 4; i++) {
        sum += tex2D(s0, tex + g_avSampleOffsets[i]);
    }
    return sum / 4.0;
}

float4 GaussBlur5x5(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float4 sum = 0.0;
    for (int i = 0; i < 12; i++) {
        sum += g_avSampleWeights[i] * tex2D(s0, tex + g_avSampleOffsets[i]);
    }
    return sum;
}

float4 BrightPassFilter(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float4 sample = tex2D(s0, tex);
    float adapted = tex2D(s1, float2(0.5, 0.5)).r;
    sample.rgb *= g_fMiddleGray / (adapted + 0.001);
    sample.rgb -= BRIGHT_PASS_THRESHOLD;
    sample = max(sample, 0.0);
    sample.rgb /= (BRIGHT_PASS_OFFSET + sample.rgb);
    return sample;
}

float4 Weighted(int count, float2 tex) {
    float4 sum = 0.0;
    for (int i = 0; i < count; i++) {
        sum += g_avSampleWeights[i] * tex2D(s0, tex + g_avSampleOffsets[i]);
    }
    return sum;
}

float4 Bloom(PS_IN i) : COLOR {
    float2 tex = i.tex;
    return Weighted(15, tex);
}

float4 Star(PS_IN i) : COLOR {
    float2 tex = i.tex;
    return Weighted(8, tex);
}

float4 MergeUpTo(int n, float2 tex) {
    float4 sum = g_avSampleWeights[0] * tex2D(s0, tex);
    if (n > 1) {
        sum += g_avSampleWeights[1] * tex2D(s1, tex);
    }
    if (n > 2) {
        sum += g_avSampleWeights[2] * tex2D(s2, tex);
    }
    if (n > 3) {
        sum += g_avSampleWeights[3] * tex2D(s3, tex);
    }
    if (n > 4) {
        sum += g_avSampleWeights[4] * tex2D(s4, tex);
    }
    if (n > 5) {
        sum += g_avSampleWeights[5] * tex2D(s5, tex);
    }
    if (n > 6) {
        sum += g_avSampleWeights[6] * tex2D(s6, tex);
    }
    if (n > 7) {
        sum += g_avSampleWeights[7] * tex2D(s7, tex);
    }
    return sum;
}

float4 Merge1(PS_IN i) : COLOR {
    return MergeUpTo(1, i.tex);
}
float4 Merge2(PS_IN i) : COLOR {
    return MergeUpTo(2, i.tex);
}
float4 Merge3(PS_IN i) : COLOR {
    return MergeUpTo(3, i.tex);
}
float4 Merge4(PS_IN i) : COLOR {
    return MergeUpTo(4, i.tex);
}
float4 Merge5(PS_IN i) : COLOR {
    return MergeUpTo(5, i.tex);
}
float4 Merge6(PS_IN i) : COLOR {
    return MergeUpTo(6, i.tex);
}
float4 Merge7(PS_IN i) : COLOR {
    return MergeUpTo(7, i.tex);
}
float4 Merge8(PS_IN i) : COLOR {
    return MergeUpTo(8, i.tex);
}

float4 FinalScenePass(PS_IN i) : COLOR {
    float2 tex = i.tex;
    float4 sample = tex2D(s0, tex);
    float4 bloom = tex2D(s1, tex);
    float4 star = tex2D(s2, tex);
    float adapted = tex2D(s3, float2(0.5, 0.5)).r;
    if (EnableManualExposure) {
        adapted = g_fManualExposure;
    }
    if (EnableBlueShift) {
        float shift = saturate(1.0 - (adapted + 1.5) / 4.1);
        float3 night = dot(sample.rgb, LUMINANCE_VECTOR) * BLUE_SHIFT_VECTOR;
        sample.rgb = lerp(sample.rgb, night, shift);
    }
    if (EnableToneMap) {
        sample.rgb *= g_fMiddleGray / (adapted + 0.001);
        sample.rgb /= (1.0 + sample.rgb);
    }
    sample += g_fStarScale * star;
    sample += g_fBloomScale * bloom;
    return sample;
}

technique SampleAvgLum { pass P0 { PixelShader = compile ps_2_0 SampleAvgLum(); } }
technique ResampleAvgLum { pass P0 { PixelShader = compile ps_2_0 ResampleAvgLum(); } }
technique ResampleAvgLumExp { pass P0 { PixelShader = compile ps_2_0 ResampleAvgLumExp(); } }
technique CalculateAdaptedLum { pass P0 { PixelShader = compile ps_2_0 CalculateAdaptedLum(); } }
technique DownScale4x4 { pass P0 { PixelShader = compile ps_2_0 DownScale4x4(); } }
technique DownScale2x2 { pass P0 { PixelShader = compile ps_2_0 DownScale2x2(); } }
technique GaussBlur5x5 { pass P0 { PixelShader = compile ps_2_0 GaussBlur5x5(); } }
technique BrightPassFilter { pass P0 { PixelShader = compile ps_2_0 BrightPassFilter(); } }
technique Bloom { pass P0 { PixelShader = compile ps_2_0 Bloom(); } }
technique Star { pass P0 { PixelShader = compile ps_2_0 Star(); } }
technique MergeTextures_1 { pass P0 { PixelShader = compile ps_2_0 Merge1(); } }
technique MergeTextures_2 { pass P0 { PixelShader = compile ps_2_0 Merge2(); } }
technique MergeTextures_3 { pass P0 { PixelShader = compile ps_2_0 Merge3(); } }
technique MergeTextures_4 { pass P0 { PixelShader = compile ps_2_0 Merge4(); } }
technique MergeTextures_5 { pass P0 { PixelShader = compile ps_2_0 Merge5(); } }
technique MergeTextures_6 { pass P0 { PixelShader = compile ps_2_0 Merge6(); } }
technique MergeTextures_7 { pass P0 { PixelShader = compile ps_2_0 Merge7(); } }
technique MergeTextures_8 { pass P0 { PixelShader = compile ps_2_0 Merge8(); } }
technique FinalScenePass { pass P0 { PixelShader = compile ps_2_0 FinalScenePass(); } }
